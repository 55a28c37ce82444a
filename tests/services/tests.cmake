zarvel_test(test_services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvertisingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ReminderScheduleTest.cpp
  LIBS zarvel_game)
