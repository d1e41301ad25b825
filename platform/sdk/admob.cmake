target_sources(platform_sdk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/admob.cpp)
