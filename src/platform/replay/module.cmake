# Replays: the file format, its reader and writer, the recorder and the player.
find_package(ZLIB REQUIRED)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PRIVATE ZLIB::ZLIB)
target_compile_definitions(zarvel_platform PRIVATE ZARVEL_GAME_VERSION="${PROJECT_VERSION}")
