if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_test(test_progression
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RewardsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/OfferFetchTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MysteryBoxTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FreeRewardTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RunPickupTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShopTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ShopPriceTest.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB)
zarvel_test(test_progression_durability
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PurchaseDurabilityTest.cpp
  LIBS zarvel_game)
