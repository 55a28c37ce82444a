# The score service client, country detection, races, rankings and friends.
find_package(pugixml REQUIRED)
zarvel_sources(zarvel_game ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_game PRIVATE pugixml::pugixml)
