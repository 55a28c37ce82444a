# Sound, models and interface art: OpenAL Soft, tinygltf, librsvg (cairo), nlohmann_json.
# The anim and assets folders only add their sources; their libraries are linked here.
find_package(OpenAL REQUIRED)
find_package(TinyGLTF REQUIRED)
pkg_check_modules(ZARVEL_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PUBLIC nlohmann_json::nlohmann_json)
target_link_libraries(zarvel_platform PRIVATE OpenAL::OpenAL TinyGLTF::TinyGLTF PkgConfig::ZARVEL_RSVG)
