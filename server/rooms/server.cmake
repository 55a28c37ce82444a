# zarvel-rooms, the real-time room service. Its logic is a library so the tests and the
# load tool can reach the same code.
pkg_check_modules(ZARVEL_ENET REQUIRED IMPORTED_TARGET libenet)
# The relay path reads ENet 1.3's own structures and stands in for its socket calls.
if(NOT ZARVEL_ENET_VERSION MATCHES "^1\\.3(\\.|$)")
  message(FATAL_ERROR "zarvel-rooms needs ENet 1.3 (libenet ${ZARVEL_ENET_VERSION} found)")
endif()
find_package(PostgreSQL REQUIRED)
set(zarvel_rooms_service_sources
  ${CMAKE_CURRENT_LIST_DIR}/DatagramBatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryHeartbeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandshakeGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListenShards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RelayMailbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RelayThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceStats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatsWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenBucket.cpp)
add_library(zarvel_rooms_service STATIC ${zarvel_rooms_service_sources})
target_include_directories(zarvel_rooms_service PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_rooms_service
  PUBLIC zarvel_rooms_protocol PkgConfig::ZARVEL_ENET spdlog::spdlog
  PRIVATE nlohmann_json::nlohmann_json PostgreSQL::PostgreSQL)
add_executable(zarvel-rooms ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(zarvel-rooms PRIVATE zarvel_rooms_service CLI11::CLI11)
# The same service built with the undefined-behaviour sanitizer (any finding ends it), for
# the tests that drive its datagram paths.
add_executable(zarvel-rooms-ubsan ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${zarvel_rooms_service_sources})
target_include_directories(zarvel-rooms-ubsan PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel-rooms-ubsan PRIVATE
  zarvel_rooms_protocol PkgConfig::ZARVEL_ENET spdlog::spdlog nlohmann_json::nlohmann_json
  CLI11::CLI11 PostgreSQL::PostgreSQL)
target_compile_options(zarvel-rooms-ubsan PRIVATE -fsanitize=undefined -fno-sanitize-recover=all -g)
target_link_options(zarvel-rooms-ubsan PRIVATE -fsanitize=undefined)
