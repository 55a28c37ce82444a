# What the game and the score service agree on about a score post: the canonical text and
# HMAC that sign it, which avatar addresses the boards may hand out, and the replay field
# of a post. Both link it; its
# users see this folder only, as common/scorepost/.
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
add_library(zarvel_scorepost STATIC ${CMAKE_CURRENT_LIST_DIR}/ScoreSignature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AvatarPolicy.cpp ${CMAKE_CURRENT_LIST_DIR}/PostedReplay.cpp)
zarvel_stage(${ZARVEL_ROOM_STAGE}/common-scorepost common/scorepost)
target_include_directories(zarvel_scorepost PUBLIC ${ZARVEL_ROOM_STAGE}/common-scorepost)
target_link_libraries(zarvel_scorepost PUBLIC OpenSSL::Crypto ZLIB::ZLIB)
# The name it had while it lived with the score service.
add_library(zarvel_score_signature ALIAS zarvel_scorepost)
