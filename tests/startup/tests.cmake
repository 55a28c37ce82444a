zarvel_test(test_startup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS zarvel_game)
