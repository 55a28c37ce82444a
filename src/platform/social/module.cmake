# The social network client: our own friends service over the engine's HTTP client.
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
