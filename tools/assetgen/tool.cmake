# The asset generator, and the build step that runs it whenever the generator or any
# description under assets/ changes. It writes into ZARVEL_ASSET_DIR (build/assets).
find_package(PNG REQUIRED)
file(GLOB zarvel_assetgen_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(zarvel_assetgen ${zarvel_assetgen_sources})
target_link_libraries(zarvel_assetgen PRIVATE zarvel_platform PNG::PNG)

file(GLOB_RECURSE zarvel_asset_descriptions CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/models/* ${CMAKE_SOURCE_DIR}/assets/sounds/* ${CMAKE_SOURCE_DIR}/assets/ui/*
  ${CMAKE_SOURCE_DIR}/assets/lang/icons.json ${CMAKE_SOURCE_DIR}/assets/characters/catalogue.json)
add_custom_command(
  OUTPUT ${ZARVEL_ASSET_DIR}/manifest.json
  COMMAND zarvel_assetgen --src ${CMAKE_SOURCE_DIR}/assets --out ${ZARVEL_ASSET_DIR}
  DEPENDS zarvel_assetgen ${zarvel_asset_descriptions}
  COMMENT "Generating models, sounds and interface art"
  VERBATIM)
add_custom_target(zarvel_assets ALL DEPENDS ${ZARVEL_ASSET_DIR}/manifest.json)

# A developer's look at models without the game's renderer (not run by the build).
add_executable(zarvel_modelsheet ${CMAKE_CURRENT_LIST_DIR}/sheet/ModelSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/PngFile.cpp)
target_link_libraries(zarvel_modelsheet PRIVATE zarvel_platform PNG::PNG)
