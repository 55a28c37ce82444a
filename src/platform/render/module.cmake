# Drawing: SDL2 window and GL 3.3 core context through libepoxy, PNG and JPEG pictures.
# The SDL backend lives in app/ (compiled by app's module.cmake) and the picture codec in
# assets/; their libraries are found here, and the codec is added by explicit path because
# other modules fill assets/ too.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(libjpeg-turbo REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
# assets/ may glob its own folder (modules are included in name order, assets before
# render); add the codec only when that has not happened, so it is compiled once.
set(image_cpp ${CMAKE_SOURCE_DIR}/src/platform/assets/Image.cpp)
get_target_property(platform_sources zarvel_platform SOURCES)
if(NOT image_cpp IN_LIST platform_sources)
  target_sources(zarvel_platform PRIVATE ${image_cpp})
endif()
target_link_libraries(zarvel_platform PRIVATE
  SDL2::SDL2 PkgConfig::EPOXY OpenGL::GL PNG::PNG libjpeg-turbo::turbojpeg)
