zarvel_bench(bench_runner SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunnerFrameBench.cpp LIBS zarvel_game)
