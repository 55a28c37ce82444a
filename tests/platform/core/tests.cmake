zarvel_test(test_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TimersTasksTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TypedTimersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/HandleTest.cpp
  LIBS zarvel_platform)
