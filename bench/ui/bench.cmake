zarvel_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp LIBS zarvel_platform)
zarvel_bench(bench_menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuBench.cpp LIBS zarvel_game)
