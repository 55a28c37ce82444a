# A developer's look at the streamed city: a row of a scene's segments seen from the game's
# camera, saved as a PNG, and its frame rate (not run by the build).
add_executable(zarvel_trackview ${CMAKE_CURRENT_LIST_DIR}/TrackView.cpp)
target_link_libraries(zarvel_trackview PRIVATE zarvel_game CLI11::CLI11)
