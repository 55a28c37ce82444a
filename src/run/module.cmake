zarvel_sources(zarvel_run ${CMAKE_CURRENT_LIST_DIR})
