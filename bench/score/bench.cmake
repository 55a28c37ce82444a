# Load tool of the score service (its own main; `make bench` runs it with the others).
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
set(score_tests ${CMAKE_SOURCE_DIR}/tests/server/score)
add_executable(bench_score ${CMAKE_CURRENT_LIST_DIR}/ScoreLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RedisPeer.cpp ${score_tests}/FormClient.cpp
  ${score_tests}/PostgresCluster.cpp ${score_tests}/ServiceProcess.cpp)
target_include_directories(bench_score PRIVATE ${score_tests} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_score PRIVATE zarvel_score PostgreSQL::PostgreSQL PkgConfig::HIREDIS)
target_compile_definitions(bench_score PRIVATE ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>")
add_dependencies(bench_score zarvel-score)
set_property(GLOBAL APPEND PROPERTY ZARVEL_BENCHES bench_score)
# A short load on both stores and on the Redis peer (skipped with a message where the
# machine has no redis-server), as a smoke test of the load tool and the service.
zarvel_bench_smoke(bench_score ARGS --players 200 --seconds 0.3 --warmup 0.1 --connections 8
                   --readers 2 --post-rate 200 --rounds 1)

# Verifications per second through the service's verifier pool (the real game verifying).
add_executable(bench_verify ${CMAKE_CURRENT_LIST_DIR}/VerifyLoad.cpp ${score_tests}/FormClient.cpp
  ${score_tests}/ServiceProcess.cpp ${score_tests}/ServiceFixture.cpp ${score_tests}/PostgresCluster.cpp)
target_include_directories(bench_verify PRIVATE ${score_tests} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_verify PRIVATE zarvel_score PostgreSQL::PostgreSQL GTest::gtest)
target_compile_definitions(bench_verify PRIVATE ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>"
  ZARVEL_BINARY="$<TARGET_FILE:zarvel>" ZARVEL_GAME_VERSION="${PROJECT_VERSION}")
add_dependencies(bench_verify zarvel-score zarvel)
set_property(GLOBAL APPEND PROPERTY ZARVEL_BENCHES bench_verify)
