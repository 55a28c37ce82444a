# The score service client, country detection, races, rankings and friends.
find_package(pugixml REQUIRED)
zarvel_sources(zarvel_online ${CMAKE_CURRENT_LIST_DIR})
# The score post's signature is the one the score service checks.
target_link_libraries(zarvel_online PRIVATE pugixml::pugixml zarvel_scorepost)
