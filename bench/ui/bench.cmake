zarvel_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp LIBS zarvel_platform)
