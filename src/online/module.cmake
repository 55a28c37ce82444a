# The score service client, country detection, races, rankings and friends.
find_package(pugixml REQUIRED)
zarvel_sources(zarvel_game ${CMAKE_CURRENT_LIST_DIR})
# The score post's signature is the one the score service checks.
target_link_libraries(zarvel_game PRIVATE pugixml::pugixml zarvel_score_signature)
