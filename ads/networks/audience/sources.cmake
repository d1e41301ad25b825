target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
target_sources(ads_layer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fb_event_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fb_banner_event_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_interstitial.cpp)
