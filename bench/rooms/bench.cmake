# The room service's load tool (not a Google Benchmark binary: it runs for a set time).
#   cmake --build build --target zarvel-rooms-load zarvel-rooms && build/zarvel-rooms-load
add_executable(zarvel-rooms-load
  ${CMAKE_CURRENT_LIST_DIR}/RoomsLoad.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/rooms/ServiceProcess.cpp)
target_include_directories(zarvel-rooms-load PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(zarvel-rooms-load PRIVATE zarvel_platform CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(zarvel-rooms-load PRIVATE ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>")
add_dependencies(zarvel-rooms-load zarvel-rooms)
set_target_properties(zarvel-rooms-load PROPERTIES EXCLUDE_FROM_ALL ON)
