# Headless scenarios: the real game binary, scripted input, the state dump read back.
zarvel_test(test_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/StartupScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunScenarioTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CrashScenarioTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ShellScenarioTest.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_scenarios zarvel)

# Screenshots of the real game: the loading page under xvfb-run, and in each script.
zarvel_test(test_screenshots
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenshotScenarioTest.cpp
  LIBS zarvel_platform nlohmann_json::nlohmann_json
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
  LABELS gl)
target_compile_definitions(test_screenshots PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_screenshots zarvel)

# Two games racing through the real room service (paced to the wall clock).
zarvel_test(test_race_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/RaceScenarioTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/rooms/ServiceProcess.cpp
  LIBS zarvel_platform nlohmann_json::nlohmann_json
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_race_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>"
  ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>")
add_dependencies(test_race_scenarios zarvel zarvel-rooms zarvel_assets)
