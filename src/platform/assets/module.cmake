# Models (tinygltf), interface art (librsvg), pictures (libpng, libjpeg-turbo).
find_package(TinyGLTF REQUIRED)
find_package(PNG REQUIRED)
find_package(libjpeg-turbo REQUIRED)
pkg_check_modules(ZARVEL_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
zarvel_sources(zarvel_platform_assets ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_assets PRIVATE TinyGLTF::TinyGLTF PkgConfig::ZARVEL_RSVG PNG::PNG
                      libjpeg-turbo::turbojpeg)
