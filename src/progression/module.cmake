zarvel_sources(zarvel_progression ${CMAKE_CURRENT_LIST_DIR})
