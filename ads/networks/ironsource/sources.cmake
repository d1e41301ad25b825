target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ads_irns_handler.cpp)
