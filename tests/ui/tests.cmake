zarvel_test(test_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SmallBehavioursTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutCheckTest.cpp
  LIBS zarvel_game)
