target_sources(ads_layer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_ads_manager_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rewarded_video_caller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_mediation.cpp)
