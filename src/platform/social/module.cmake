# The social network client: our own friends service over the engine's HTTP client; the
# copied invite link goes to the window's clipboard through SDL.
find_package(SDL2 REQUIRED)
zarvel_sources(zarvel_platform_social ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_social PRIVATE SDL2::SDL2)
