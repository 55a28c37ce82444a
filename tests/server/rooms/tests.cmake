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
