zarvel_sources(zarvel_platform_device ${CMAKE_CURRENT_LIST_DIR})
