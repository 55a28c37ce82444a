zarvel_test(test_device SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceTest.cpp LIBS zarvel_platform)
