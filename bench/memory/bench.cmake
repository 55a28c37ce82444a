# Memory and start-up of the game binary (its own main; `make bench` runs it with the others):
# windowed private memory, headless peak and the menu's delay after the loading waits.
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/MemoryStartupBench.cpp)
target_include_directories(bench_memory PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_memory PRIVATE ZARVEL_GAME_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(bench_memory zarvel)
# Not in ZARVEL_BENCHES, whose members get a smoke run without arguments: this one gets its
# own, one short windowed and one short headless game.
zarvel_bench_smoke(bench_memory ARGS --runs 1 --headless-seconds 5 --window-seconds 5)
