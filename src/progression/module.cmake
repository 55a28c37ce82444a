zarvel_sources(zarvel_game ${CMAKE_CURRENT_LIST_DIR})
