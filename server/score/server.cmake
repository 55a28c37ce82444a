# zarvel-score: the score service. The signature it shares with the game is in
# common/scorepost.
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

set(score_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(zarvel_score STATIC
  ${score_dir}/BoardCache.cpp ${score_dir}/DailyRecords.cpp ${score_dir}/FormFields.cpp
  ${score_dir}/Geocoder.cpp ${score_dir}/GroupCommitter.cpp ${score_dir}/KeySeal.cpp ${score_dir}/SealKeyGuard.cpp
  ${score_dir}/LatLng.cpp ${score_dir}/PostLedger.cpp ${score_dir}/PostValidator.cpp
  ${score_dir}/PostgresScoreStore.cpp ${score_dir}/RateLimiter.cpp ${score_dir}/ScoreService.cpp
  ${score_dir}/ScoreSettings.cpp ${score_dir}/ScoreStore.cpp ${score_dir}/ShareIcon.cpp
  ${score_dir}/SqliteScoreStore.cpp
  ${score_dir}/VerificationStore.cpp ${score_dir}/SqliteVerificationStore.cpp
  ${score_dir}/PostgresVerificationStore.cpp ${score_dir}/VerifierPool.cpp
  ${score_dir}/VerifierSandbox.cpp
  ${score_dir}/WalWriteBuffer.cpp
  ${score_dir}/TokenCache.cpp
  ${score_dir}/AppActivations.cpp ${score_dir}/AppRequests.cpp ${score_dir}/DeviceFlow.cpp
  ${score_dir}/FriendPicture.cpp ${score_dir}/GraphAccounts.cpp ${score_dir}/GraphDatabase.cpp
  ${score_dir}/GraphFriends.cpp ${score_dir}/GraphInput.cpp ${score_dir}/GraphRoutes.cpp
  ${score_dir}/GraphSecrets.cpp ${score_dir}/HtmlPage.cpp ${score_dir}/HttpServer.cpp ${score_dir}/MarkupEscape.cpp ${score_dir}/PngEncoder.cpp
  ${score_dir}/PostgresGraphDatabase.cpp ${score_dir}/SqliteGraphDatabase.cpp)
target_include_directories(zarvel_score PUBLIC ${score_dir})
target_link_libraries(zarvel_score PUBLIC zarvel_scorepost spdlog::spdlog
  nlohmann_json::nlohmann_json CLI11::CLI11 PkgConfig::CPPHTTPLIB SQLite::SQLite3
  PostgreSQL::PostgreSQL PNG::PNG Freetype::Freetype OpenSSL::Crypto Boost::headers Threads::Threads ZLIB::ZLIB)
target_compile_definitions(zarvel_score PRIVATE
  ZARVEL_SCORE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/assets/service"
  ZARVEL_SCORE_BORDERS_DIR="${CMAKE_SOURCE_DIR}/.cache/npm/node_modules")

add_executable(zarvel-score ${score_dir}/main.cpp)
target_link_libraries(zarvel-score PRIVATE zarvel_score)
