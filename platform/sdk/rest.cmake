target_sources(platform_sdk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ironsource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vendor_ads.cpp
)
