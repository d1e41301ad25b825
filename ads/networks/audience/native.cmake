target_sources(ads_layer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/native_ads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_banner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_native.cpp)
