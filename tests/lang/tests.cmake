zarvel_test(test_lang
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextTableTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TextLoadTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TextGlyphsTest.cpp
  LIBS zarvel_game)
# The language icons are generated pictures.
add_dependencies(test_lang zarvel_assets)
