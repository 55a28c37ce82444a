zarvel_test(test_platform_rooms
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomProtocolTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SampleMessages.cpp
  LIBS zarvel_rooms_protocol)
