zarvel_bench(bench_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchState.cpp LIBS zarvel_game)
target_include_directories(bench_state PRIVATE ${CMAKE_SOURCE_DIR}/tests)
