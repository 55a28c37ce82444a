zarvel_test(test_run_track
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainInformationTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TerrainControllerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TrackLibraryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/BarrierControllerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/GoneObjectsTest.cpp
  LIBS zarvel_game)

# The models the runner wears, on the real characters and their data.
zarvel_test(test_worn_items
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WornItemsTest.cpp
  LIBS zarvel_game)
