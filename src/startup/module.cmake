zarvel_sources(zarvel_startup ${CMAKE_CURRENT_LIST_DIR})
