zarvel_sources(zarvel_platform_anim ${CMAKE_CURRENT_LIST_DIR})
