zarvel_test(test_progression
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShopTest.cpp
  LIBS zarvel_game)
zarvel_test(test_progression_durability
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PurchaseDurabilityTest.cpp
  LIBS zarvel_game)
