zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
