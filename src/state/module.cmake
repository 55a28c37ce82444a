zarvel_sources(zarvel_state ${CMAKE_CURRENT_LIST_DIR})
