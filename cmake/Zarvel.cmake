# Helpers shared by the module, test and benchmark files.

# zarvel_sources(<target> <dir>): adds every .cpp of a folder (not recursive).
function(zarvel_sources target dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)  # a room of headers only is an interface library (cmake/Rooms.cmake)
    target_sources(${target} PRIVATE ${srcs})
  endif()
endfunction()

# zarvel_test(<name> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>] [LABELS ...])
# One GoogleTest binary, its cases registered one by one with CTest. The environment goes
# in through the binary's own main, so it holds however CTest runs the cases.
function(zarvel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set(env "ALSOFT_DRIVERS=null" ${T_ENV})
  list(JOIN env "|" env)
  target_compile_definitions(${name} PRIVATE "ZARVEL_TEST_ENV=\"${env}\"")
  set(props "")
  if(T_LABELS)
    set(props PROPERTIES LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# zarvel_bench(<name> SOURCES <files...> [LIBS <libs...>]): a Google Benchmark binary.
function(zarvel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZARVEL_BENCHES ${name})
endfunction()

# zarvel_bench_smoke(<name> [ARGS <args...>]): `make test` runs the benchmark once in its
# smoke mode (a few iterations of every path), so a benchmark that breaks fails the tests.
# Google Benchmark ends well even when a case skipped with an error, so its output decides.
function(zarvel_bench_smoke name)
  cmake_parse_arguments(S "" "" "ARGS" ${ARGN})
  add_test(NAME bench_smoke.${name} COMMAND ${name} --benchmark_min_time=0.01 ${S_ARGS})
  set_tests_properties(bench_smoke.${name} PROPERTIES
    ENVIRONMENT "ZARVEL_BENCH_SMOKE=1;ALSOFT_DRIVERS=null"
    FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
    LABELS bench
    TIMEOUT 300)
endfunction()
