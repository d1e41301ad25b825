target_sources(ads_layer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/adscaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_adscaller.cpp)
