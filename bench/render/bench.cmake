zarvel_bench(bench_render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp ${CMAKE_CURRENT_LIST_DIR}/CityView.cpp
  LIBS zarvel_platform)
target_include_directories(bench_render PRIVATE ${CMAKE_CURRENT_LIST_DIR})
