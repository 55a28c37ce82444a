find_package(SQLite3 REQUIRED)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PRIVATE SQLite::SQLite3)
