# The room service client, and the protocol it shares with zarvel-rooms: the protocol is a
# small library of its own so the service and the fuzz driver build it without the engine.
# ENet stays private: no header of the engine layer names an ENet type.
pkg_check_modules(ZARVEL_ENET REQUIRED IMPORTED_TARGET libenet)
set(zarvel_rooms_protocol_sources
  ${CMAKE_CURRENT_LIST_DIR}/PacketReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PacketWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomValue.cpp)
add_library(zarvel_rooms_protocol STATIC ${zarvel_rooms_protocol_sources})
# Its users see this folder only, not the rest of src/.
zarvel_stage(${ZARVEL_ROOM_STAGE}/rooms-protocol platform/rooms)
target_include_directories(zarvel_rooms_protocol PUBLIC ${ZARVEL_ROOM_STAGE}/rooms-protocol)
target_sources(zarvel_platform_rooms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RoomClient.cpp)
target_link_libraries(zarvel_platform_rooms PUBLIC zarvel_rooms_protocol)
target_link_libraries(zarvel_platform_rooms PRIVATE PkgConfig::ZARVEL_ENET)
