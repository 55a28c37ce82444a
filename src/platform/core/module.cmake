zarvel_sources(zarvel_platform_core ${CMAKE_CURRENT_LIST_DIR})
