# Every include goes down the written order of rooms; the engine layer never includes game code.
add_test(NAME check_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-layers)
