target_sources(ads_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
