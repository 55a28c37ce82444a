# The SDL window backend, the headless backend, settings (toml++) and the state dump.
find_package(SDL2 REQUIRED)
zarvel_sources(zarvel_platform_app ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_app PRIVATE SDL2::SDL2)
target_link_libraries(zarvel_platform_app PUBLIC tomlplusplus::tomlplusplus)
