# Answers per second of the score service's reverse geocoder, and its load time and memory.
zarvel_bench(bench_geocoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeocoderBench.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/score/Gazetteer.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/score/ServiceProcess.cpp LIBS zarvel_score)
target_include_directories(bench_geocoder PRIVATE ${CMAKE_SOURCE_DIR}/tests/server/score)
target_compile_definitions(bench_geocoder PRIVATE
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service"
  ZARVEL_SCORE_BORDERS_DIR="${CMAKE_SOURCE_DIR}/.cache/npm/node_modules"
  ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>")
add_dependencies(bench_geocoder zarvel-score)
