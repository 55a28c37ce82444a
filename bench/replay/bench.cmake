# Replays: their size per minute of play, the main thread's cost of recording a frame, and
# how many verifications of a three-minute autoplayed run go through per second.
zarvel_bench(bench_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplayBench.cpp LIBS zarvel_platform)
target_compile_definitions(bench_replay PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(bench_replay zarvel)
