# Every include goes down the written order of rooms; the engine layer never includes game code.
add_test(NAME check_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-layers)

# The check itself, on a small tree, for every form an include takes.
zarvel_test(test_check_layers SOURCES ${CMAKE_CURRENT_LIST_DIR}/CheckLayersTest.cpp)
target_compile_definitions(test_check_layers PRIVATE
  ZARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# The build holds the order too: a room's compile flags find no header above it, and the
# same call builds in a room above the interface and not in rooms below it.
zarvel_room_fixture(zarvel_layers_fixture_scenes scenes
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/BackKeyCall.cpp)
zarvel_room_fixture(zarvel_layers_fixture_state state
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/BackKeyCall.cpp)
zarvel_room_fixture(zarvel_layers_fixture_platform_core platform/core
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/BackKeyCall.cpp)
zarvel_test(test_room_build SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomBuildTest.cpp
  LIBS nlohmann_json::nlohmann_json)
target_compile_definitions(test_room_build PRIVATE
  ZARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZARVEL_BUILD_DIR="${CMAKE_BINARY_DIR}"
  ZARVEL_CMAKE="${CMAKE_COMMAND}")
