# The hour-long autoplay soak; its own target, never part of make test or make bench.
add_executable(soak_autoplay ${CMAKE_CURRENT_LIST_DIR}/AutoplaySoak.cpp)
target_link_libraries(soak_autoplay PRIVATE zarvel_game)
add_custom_target(soak COMMAND soak_autoplay 60 DEPENDS soak_autoplay USES_TERMINAL)
