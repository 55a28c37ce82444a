# Plain data shared by the asset loaders, text, drawing and physics: header only.
zarvel_sources(zarvel_platform_data ${CMAKE_CURRENT_LIST_DIR})
