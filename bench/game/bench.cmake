zarvel_bench(bench_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameFrameBench.cpp LIBS zarvel_game)
zarvel_bench(bench_busiest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BusiestFrameBench.cpp LIBS zarvel_game)
