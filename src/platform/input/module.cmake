zarvel_sources(zarvel_platform_input ${CMAKE_CURRENT_LIST_DIR})
