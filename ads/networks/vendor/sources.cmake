target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unity_ads_event_handler.cpp)
