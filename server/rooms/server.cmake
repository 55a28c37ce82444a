# zarvel-rooms, the real-time room service. Its logic is a library so the tests and the
# load tool can reach the same code.
pkg_check_modules(ZARVEL_ENET REQUIRED IMPORTED_TARGET libenet)
add_library(zarvel_rooms_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DatagramBatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandshakeGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListenShards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceStats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatsWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenBucket.cpp)
target_include_directories(zarvel_rooms_service PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_rooms_service
  PUBLIC zarvel_rooms_protocol PkgConfig::ZARVEL_ENET spdlog::spdlog
  PRIVATE nlohmann_json::nlohmann_json)
add_executable(zarvel-rooms ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(zarvel-rooms PRIVATE zarvel_rooms_service CLI11::CLI11)
