zarvel_sources(zarvel_ui ${CMAKE_CURRENT_LIST_DIR})
