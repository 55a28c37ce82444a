# The room service end to end: the real zarvel-rooms started by each test on a free loopback
# port, met by real room clients and by a bare ENet peer.
set(rooms_test_dir ${CMAKE_CURRENT_LIST_DIR})
zarvel_test(test_server_rooms
  SOURCES
    ${rooms_test_dir}/ServiceProcess.cpp
    ${rooms_test_dir}/RawPeer.cpp
    ${rooms_test_dir}/Player.cpp
    ${rooms_test_dir}/MeetingTest.cpp
    ${rooms_test_dir}/RoomTrafficTest.cpp
    ${rooms_test_dir}/RoomLifecycleTest.cpp
    ${rooms_test_dir}/WireHygieneTest.cpp
    ${rooms_test_dir}/DatagramTap.cpp
    ${rooms_test_dir}/HostileTrafficTest.cpp
    ${rooms_test_dir}/SanitizedServiceTest.cpp
    ${rooms_test_dir}/RelayThreadsTest.cpp
  LIBS zarvel_platform PkgConfig::ZARVEL_ENET nlohmann_json::nlohmann_json)
target_compile_definitions(test_server_rooms PRIVATE ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>"
  ZARVEL_ROOMS_UBSAN_BIN="$<TARGET_FILE:zarvel-rooms-ubsan>")
add_dependencies(test_server_rooms zarvel-rooms zarvel-rooms-ubsan)

# Three instances on one room directory in a throwaway PostgreSQL cluster (the score
# service's test helper makes it).
zarvel_test(test_server_rooms_shared
  SOURCES
    ${rooms_test_dir}/ServiceProcess.cpp
    ${rooms_test_dir}/RawPeer.cpp
    ${rooms_test_dir}/Player.cpp
    ${rooms_test_dir}/SharedDirectoryTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/PostgresCluster.cpp
  LIBS zarvel_platform zarvel_rooms_service PkgConfig::ZARVEL_ENET nlohmann_json::nlohmann_json
    PostgreSQL::PostgreSQL)
target_include_directories(test_server_rooms_shared PRIVATE ${CMAKE_SOURCE_DIR}/tests/server/score)
target_compile_definitions(test_server_rooms_shared PRIVATE
  ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>")
add_dependencies(test_server_rooms_shared zarvel-rooms)
