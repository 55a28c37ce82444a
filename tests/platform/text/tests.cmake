zarvel_test(test_platform_text
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MarkupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextLayoutTest.cpp
  LIBS zarvel_platform)
