find_package(SQLite3 REQUIRED)
zarvel_sources(zarvel_platform_prefs ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_prefs PRIVATE SQLite::SQLite3)
