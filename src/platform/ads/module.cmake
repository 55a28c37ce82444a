zarvel_sources(zarvel_platform_ads ${CMAKE_CURRENT_LIST_DIR})
