zarvel_test(test_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveLoadDataTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ModulesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LoadDataSaveTest.cpp
  LIBS zarvel_game)
zarvel_test(test_state_durability
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DurabilityTest.cpp
  LIBS zarvel_game)
