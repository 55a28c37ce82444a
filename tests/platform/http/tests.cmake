# The tests serve their own replies from a loopback cpp-httplib server (a shared library
# in Debian: linked here with its pkg-config flags, never by the game).
if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_test(test_platform_http
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpClientTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PictureDownloadTest.cpp
  LIBS zarvel_platform PkgConfig::ZARVEL_TEST_HTTPLIB)
