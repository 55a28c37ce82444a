zarvel_sources(zarvel_platform_text ${CMAKE_CURRENT_LIST_DIR})
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
pkg_check_modules(ZARVEL_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(ZARVEL_FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
# The text libraries stay behind the engine's own headers.
target_link_libraries(zarvel_platform_text PRIVATE Freetype::Freetype Fontconfig::Fontconfig
                      PkgConfig::ZARVEL_HARFBUZZ PkgConfig::ZARVEL_FRIBIDI)
