# Main-thread cost of recording the window (read-back issue, map, copy into the queue).
zarvel_bench(bench_recording
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingBench.cpp ${CMAKE_SOURCE_DIR}/bench/render/CityView.cpp
  LIBS zarvel_platform)
target_include_directories(bench_recording PRIVATE ${CMAKE_SOURCE_DIR}/bench/render)
