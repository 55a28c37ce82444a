zarvel_sources(zarvel_services ${CMAKE_CURRENT_LIST_DIR})
