zarvel_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS zarvel_game)
