zarvel_sources(zarvel_scenes ${CMAKE_CURRENT_LIST_DIR})
