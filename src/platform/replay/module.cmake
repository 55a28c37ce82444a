# Replays: the file format, its reader and writer, the recorder and the player.
find_package(ZLIB REQUIRED)
zarvel_sources(zarvel_platform_replay ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_replay PRIVATE ZLIB::ZLIB)
target_compile_definitions(zarvel_platform_replay PRIVATE ZARVEL_GAME_VERSION="${PROJECT_VERSION}")
