if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_bench(bench_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpBench.cpp
             LIBS zarvel_platform PkgConfig::ZARVEL_TEST_HTTPLIB)
# The loopback server the HTTP tests use.
target_include_directories(bench_http PRIVATE ${CMAKE_SOURCE_DIR}/tests)
