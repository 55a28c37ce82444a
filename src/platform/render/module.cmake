# Drawing: OpenGL 3.3 core (or GLES 3.0) through libepoxy; SDL only to ask for the
# current context before releasing GL objects.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
zarvel_sources(zarvel_platform_render ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_render PRIVATE SDL2::SDL2 PkgConfig::EPOXY OpenGL::GL)
