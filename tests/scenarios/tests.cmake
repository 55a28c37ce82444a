# Headless scenarios: the real game binary, scripted input, the state dump read back.
zarvel_test(test_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/StartupScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunScenarioTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CrashScenarioTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ShellScenarioTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TextFitScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutoplayScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShopScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RampScenarioTest.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_scenarios zarvel)

# The rankings page against a loopback score service.
if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_test(test_rankings_scenario
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/RankingsScenarioTest.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_rankings_scenario PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_rankings_scenario zarvel zarvel_assets)

# Screenshots of the real game: the loading page under xvfb-run, and in each script.
zarvel_test(test_screenshots
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenshotScenarioTest.cpp
  LIBS zarvel_platform nlohmann_json::nlohmann_json
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
  LABELS gl)
target_compile_definitions(test_screenshots PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_screenshots zarvel)

# The real game scene in this process, through the power-ups the track rarely offers on cue.
zarvel_test(test_powerup_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PowerUpScenarioTest.cpp ${CMAKE_SOURCE_DIR}/bench/game/GameBoot.cpp
  LIBS zarvel_game)
target_include_directories(test_powerup_scenarios PRIVATE ${CMAKE_SOURCE_DIR}/bench/game)

# Missions, boxes and free rewards through the real game, with a loopback web service.
if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
zarvel_test(test_progression_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgressionScenarioTest.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_progression_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_progression_scenarios zarvel)

# The game against the real score service, started by the test on SQLite.
zarvel_test(test_score_scenario
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/ScoreServiceScenarioTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/server/score/ServiceProcess.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_score_scenario PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>"
  ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>"
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service")
add_dependencies(test_score_scenario zarvel zarvel-score zarvel_assets)

# Two games racing through the real room service (paced to the wall clock).
zarvel_test(test_race_scenarios
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/RaceScenarioTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/rooms/ServiceProcess.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_race_scenarios PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>"
  ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>")
add_dependencies(test_race_scenarios zarvel zarvel-rooms zarvel_assets)

# Friends through the real friends service: sign-in, boards, rivals, invitations, shares.
zarvel_test(test_friends_scenario
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/FriendsScenarioTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/server/score/ServiceProcess.cpp
          ${CMAKE_SOURCE_DIR}/tests/server/score/FormClient.cpp
          ${CMAKE_SOURCE_DIR}/tests/server/score/GraphClient.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
target_compile_definitions(test_friends_scenario PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>"
  ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>"
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service")
add_dependencies(test_friends_scenario zarvel zarvel-score zarvel_assets)

# A recorded headless run's sound track under the music and sound settings (draws offscreen).
zarvel_test(test_recording_sound_scenario
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingSoundScenarioTest.cpp
  LIBS zarvel_game
  ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
  LABELS gl)
target_compile_definitions(test_recording_sound_scenario PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>")
add_dependencies(test_recording_sound_scenario zarvel zarvel_assets)
