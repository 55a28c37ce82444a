zarvel_sources(zarvel_lang ${CMAKE_CURRENT_LIST_DIR})
