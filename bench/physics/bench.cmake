zarvel_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsStepBench.cpp LIBS zarvel_platform)
