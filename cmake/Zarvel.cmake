# Helpers shared by the module, test and benchmark files.

# zarvel_sources(<target> <dir>): adds every .cpp of a folder (not recursive).
function(zarvel_sources target dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  target_sources(${target} PRIVATE ${srcs})
endfunction()

# zarvel_test(<name> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>] [LABELS ...])
# One GoogleTest binary, its cases registered one by one with CTest.
function(zarvel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # The environment is a list (VAR=value;VAR=value), which does not survive being passed
  # through gtest_discover_tests' PROPERTIES; set it on the discovered cases afterwards.
  set(env ALSOFT_DRIVERS=null ${T_ENV})
  set(content "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==]")
  if(T_LABELS)
    string(APPEND content " LABELS [==[${T_LABELS}]==]")
  endif()
  string(APPEND content ")\nendif()\n")
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file} "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# zarvel_bench(<name> SOURCES <files...> [LIBS <libs...>]): a Google Benchmark binary.
function(zarvel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY ZARVEL_BENCHES ${name})
endfunction()
