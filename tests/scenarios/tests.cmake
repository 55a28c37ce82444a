# Headless scenarios: the real game binary, scripted input, the state dump read back.
zarvel_test(test_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/StartupScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunScenarioTest.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_scenarios zarvel)
