zarvel_test(test_run_track
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainInformationTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TerrainControllerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TrackLibraryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/BarrierControllerTest.cpp
  LIBS zarvel_game)
