zarvel_test(test_services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvertisingTest.cpp
  LIBS zarvel_game)
