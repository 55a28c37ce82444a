# Headless scenarios: the real game binary, scripted input, the state dump read back.
#
# zarvel_game_scenario(<name> SOURCES <files...> LIBS <libs...> [DEFINES <defs...>]
#                      [DEPENDS <targets...>] [LABELS <labels...>]): a test binary that starts
# the game (ZARVEL_BINARY) through GameProcess with its own config and data folders.
function(zarvel_game_scenario name)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS;DEFINES;DEPENDS;LABELS" ${ARGN})
  set(labels "")
  if(S_LABELS)
    set(labels LABELS ${S_LABELS})
  endif()
  zarvel_test(${name}
    SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GameProcess.cpp ${S_SOURCES}
    LIBS ${S_LIBS}
    ENV "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
    ${labels})
  target_compile_definitions(${name} PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>" ${S_DEFINES})
  add_dependencies(${name} zarvel ${S_DEPENDS})
endfunction()

set(scenario_dir ${CMAKE_CURRENT_LIST_DIR})
if(NOT TARGET PkgConfig::ZARVEL_TEST_HTTPLIB)
  pkg_check_modules(ZARVEL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

zarvel_game_scenario(test_scenarios
  SOURCES ${scenario_dir}/StartupScenarioTest.cpp ${scenario_dir}/RunScenarioTest.cpp
    ${scenario_dir}/CrashScenarioTest.cpp ${scenario_dir}/ShellScenarioTest.cpp
    ${scenario_dir}/TextFitScenarioTest.cpp ${scenario_dir}/LayoutScenarioTest.cpp
    ${scenario_dir}/AutoplayScenarioTest.cpp
    ${scenario_dir}/ShopScenarioTest.cpp ${scenario_dir}/RampScenarioTest.cpp
    ${scenario_dir}/AnimatorEventsScenarioTest.cpp
  LIBS zarvel_game)

# The rankings page against a loopback score service.
zarvel_game_scenario(test_rankings_scenario
  SOURCES ${scenario_dir}/RankingsScenarioTest.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  DEPENDS zarvel_assets)

# Screenshots of the real game: the loading page under xvfb-run, and in each script.
zarvel_game_scenario(test_screenshots
  SOURCES ${scenario_dir}/ScreenshotScenarioTest.cpp
  LIBS zarvel_platform nlohmann_json::nlohmann_json
  LABELS gl)

# The real game scene in this process, through the power-ups the track rarely offers on cue.
zarvel_test(test_powerup_scenarios
  SOURCES ${scenario_dir}/PowerUpScenarioTest.cpp ${CMAKE_SOURCE_DIR}/bench/game/GameBoot.cpp
  LIBS zarvel_game)
target_include_directories(test_powerup_scenarios PRIVATE ${CMAKE_SOURCE_DIR}/bench/game)

# The game as the player sees it, in this process: the chaser and the runner through the
# main camera, and the pictures of the pages.
zarvel_test(test_scene_view
  SOURCES ${scenario_dir}/CameraViewScenarioTest.cpp ${scenario_dir}/PicturesScenarioTest.cpp
    ${CMAKE_SOURCE_DIR}/bench/game/GameBoot.cpp
  LIBS zarvel_game)
target_include_directories(test_scene_view PRIVATE ${CMAKE_SOURCE_DIR}/bench/game)

# Missions, boxes and free rewards through the real game, with a loopback web service.
zarvel_game_scenario(test_progression_scenarios
  SOURCES ${scenario_dir}/ProgressionScenarioTest.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB)

# The game against the real score service, started by the test on SQLite.
set(score_service_defines ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>"
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service")
zarvel_game_scenario(test_score_scenario
  SOURCES ${scenario_dir}/ScoreServiceScenarioTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/ServiceProcess.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/FormClient.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  DEFINES ${score_service_defines}
  DEPENDS zarvel-score zarvel_assets)

# Two games racing through the real room service (paced to the wall clock).
zarvel_game_scenario(test_race_scenarios
  SOURCES ${scenario_dir}/RaceScenarioTest.cpp ${CMAKE_SOURCE_DIR}/tests/server/rooms/ServiceProcess.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/PostgresCluster.cpp
  LIBS zarvel_game PostgreSQL::PostgreSQL
  DEFINES ZARVEL_ROOMS_BIN="$<TARGET_FILE:zarvel-rooms>"
  DEPENDS zarvel-rooms zarvel_assets)

# Friends through the real friends service: sign-in, boards, rivals, invitations, shares.
zarvel_game_scenario(test_friends_scenario
  SOURCES ${scenario_dir}/FriendsScenarioTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/ServiceProcess.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/FormClient.cpp
    ${CMAKE_SOURCE_DIR}/tests/server/score/GraphClient.cpp
  LIBS zarvel_game PkgConfig::ZARVEL_TEST_HTTPLIB
  DEFINES ${score_service_defines}
  DEPENDS zarvel-score zarvel_assets)

# A recorded headless run's sound track under the music and sound settings (draws offscreen).
zarvel_game_scenario(test_recording_sound_scenario
  SOURCES ${scenario_dir}/RecordingSoundScenarioTest.cpp
  LIBS zarvel_game
  DEPENDS zarvel_assets
  LABELS gl)

# Replays: every run re-runs to its result at any frame clock; edited or bad files do not.
zarvel_game_scenario(test_replay_scenarios
  SOURCES ${scenario_dir}/ReplayScenarioTest.cpp
  LIBS zarvel_game)

# Verification by the logic alone comes to what a presented re-run comes to.
zarvel_game_scenario(test_verify_scenarios
  SOURCES ${scenario_dir}/VerifyScenarioTest.cpp
  LIBS zarvel_game)

# A windowed run (under xvfb-run) and its headless re-run.
zarvel_game_scenario(test_replay_window_scenario
  SOURCES ${scenario_dir}/ReplayWindowScenarioTest.cpp
  LIBS zarvel_game
  LABELS gl)

# The record button through pauses, crashes and the revive dialog (headless, no drawing).
zarvel_game_scenario(test_recording_scenario
  SOURCES ${scenario_dir}/RecordingScenarioTest.cpp
  LIBS zarvel_game
  DEPENDS zarvel_assets)

# The race's end with the record button's recording running, in this process.
zarvel_test(test_race_recording_scenario
  SOURCES ${scenario_dir}/RaceRecordingScenarioTest.cpp ${CMAKE_SOURCE_DIR}/bench/game/GameBoot.cpp
  LIBS zarvel_game)
target_include_directories(test_race_recording_scenario PRIVATE ${CMAKE_SOURCE_DIR}/bench/game)
