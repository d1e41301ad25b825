target_sources(platform_sdk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audience_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audience_network.cpp
)
