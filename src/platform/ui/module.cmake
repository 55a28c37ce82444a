zarvel_sources(zarvel_platform_ui ${CMAKE_CURRENT_LIST_DIR})
