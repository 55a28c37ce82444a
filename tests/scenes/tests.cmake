zarvel_test(test_scenes_look
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackDecoratorTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CityLookTest.cpp
  LIBS zarvel_game)
