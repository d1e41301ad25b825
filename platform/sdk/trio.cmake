target_sources(platform_sdk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/adcolony.cpp
  ${CMAKE_CURRENT_LIST_DIR}/applovin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartboost.cpp
)
