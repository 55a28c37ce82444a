# Load tool of the friends service's /graph/me under wrk (its own main; `make bench` runs it).
add_executable(bench_graph_me ${CMAKE_CURRENT_LIST_DIR}/GraphMeLoad.cpp)
target_link_libraries(bench_graph_me PRIVATE zarvel_score_test_client CLI11::CLI11)
add_dependencies(bench_graph_me zarvel-score)
set_property(GLOBAL APPEND PROPERTY ZARVEL_BENCHES bench_graph_me)
