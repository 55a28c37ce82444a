if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_test(test_online
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CountryDetectionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ScoreClientTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AchievementPageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RaceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FriendsTest.cpp
  LIBS zarvel_game zarvel_scorepost PkgConfig::ZARVEL_TEST_HTTPLIB)
