find_package(ZLIB REQUIRED)
zarvel_test(test_replay_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplayFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplayRecorderTest.cpp
  LIBS zarvel_platform ZLIB::ZLIB)
