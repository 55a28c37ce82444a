zarvel_test(test_platform_notify
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileNotificationsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SystemdNotificationsTest.cpp
  LIBS zarvel_platform)
