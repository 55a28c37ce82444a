# The score service: its parts on their own, then the real program on each backend.
set(score_tests ${CMAKE_CURRENT_LIST_DIR})
find_package(pugixml REQUIRED)

zarvel_test(test_score_units
  SOURCES ${score_tests}/FormFieldsTest.cpp ${score_tests}/ScoreSignatureTest.cpp
    ${score_tests}/PostLedgerTest.cpp ${score_tests}/PostValidatorTest.cpp
    ${score_tests}/RateLimiterTest.cpp ${score_tests}/DailyRecordsTest.cpp
    ${score_tests}/LatLngTest.cpp ${score_tests}/BoardCacheTest.cpp
    ${score_tests}/ConnectionPoolTest.cpp ${score_tests}/GraphInputTest.cpp
    ${score_tests}/TokenCacheTest.cpp ${score_tests}/WalWriteBufferTest.cpp
    ${score_tests}/PostedReplayTest.cpp ${score_tests}/VerifierPoolTest.cpp
  LIBS zarvel_score)
target_compile_definitions(test_score_units PRIVATE
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service")

# The form and friends-service clients of the tests; the game's tests can sign in test
# friends with GraphClient too (link zarvel_score_test_client, start ServiceProcess).
add_library(zarvel_score_test_client STATIC ${score_tests}/FormClient.cpp
  ${score_tests}/GraphClient.cpp ${score_tests}/ServiceProcess.cpp)
target_include_directories(zarvel_score_test_client PUBLIC ${score_tests})
target_link_libraries(zarvel_score_test_client PUBLIC PkgConfig::CPPHTTPLIB
  nlohmann_json::nlohmann_json)
target_compile_definitions(zarvel_score_test_client PUBLIC
  ZARVEL_SCORE_BINARY="$<TARGET_FILE:zarvel-score>")
add_dependencies(zarvel_score_test_client zarvel-score)

zarvel_test(test_score_service
  SOURCES ${score_tests}/PostgresCluster.cpp ${score_tests}/ServiceFixture.cpp
    ${score_tests}/ScoreServiceTest.cpp ${score_tests}/GeocodeServiceTest.cpp
    ${score_tests}/KillTest.cpp ${score_tests}/GraphServiceTest.cpp
    ${score_tests}/HttpLimitsTest.cpp ${score_tests}/RawConnection.cpp
    ${score_tests}/PagesBrowserTest.cpp ${score_tests}/WebDriver.cpp
  LIBS zarvel_score zarvel_score_test_client pugixml::pugixml PostgreSQL::PostgreSQL PNG::PNG)
target_compile_definitions(test_score_service PRIVATE
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service"
  ZARVEL_SCORE_BORDERS_DIR="${CMAKE_SOURCE_DIR}/.cache/npm/node_modules")
add_dependencies(test_score_service zarvel-score)

# The reverse geocoder on the real border data, and held against the gazetteer's towns.
zarvel_test(test_score_geocoder
  SOURCES ${score_tests}/GeocoderTest.cpp ${score_tests}/GazetteerAccuracyTest.cpp
    ${score_tests}/Gazetteer.cpp
  LIBS zarvel_score)
target_compile_definitions(test_score_geocoder PRIVATE
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service"
  ZARVEL_SCORE_BORDERS_DIR="${CMAKE_SOURCE_DIR}/.cache/npm/node_modules")

# Posted runs re-run by the real game as the service's verifier, and a stand-in verifier
# that tries to get out of its sandbox.
add_executable(zarvel_verifier_probe ${score_tests}/VerifierProbe.cpp)
zarvel_test(test_score_verification
  SOURCES ${score_tests}/VerificationServiceTest.cpp ${score_tests}/ServiceFixture.cpp
    ${score_tests}/PostgresCluster.cpp ${CMAKE_SOURCE_DIR}/tests/scenarios/GameProcess.cpp
  LIBS zarvel_score zarvel_score_test_client zarvel_platform nlohmann_json::nlohmann_json
    PostgreSQL::PostgreSQL)
target_include_directories(test_score_verification PRIVATE ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_SOURCE_DIR}/tests/scenarios)
target_compile_definitions(test_score_verification PRIVATE ZARVEL_BINARY="$<TARGET_FILE:zarvel>"
  ZARVEL_VERIFIER_PROBE="$<TARGET_FILE:zarvel_verifier_probe>")
add_dependencies(test_score_verification zarvel zarvel-score zarvel_verifier_probe)
