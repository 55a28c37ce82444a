zarvel_bench(bench_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameFrameBench.cpp LIBS zarvel_game)
zarvel_bench(bench_busiest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BusiestFrameBench.cpp ${CMAKE_CURRENT_LIST_DIR}/GameBoot.cpp
  LIBS zarvel_game)
# The run's screenshots in docs/: `cmake --build build --target run_shots && build/run_shots docs`
# (or `build/run_shots docs NAME...` for some of them, e.g. `magnet-stella`).
add_executable(run_shots ${CMAKE_CURRENT_LIST_DIR}/RunShots.cpp ${CMAKE_CURRENT_LIST_DIR}/GameBoot.cpp)
target_link_libraries(run_shots PRIVATE zarvel_game)
