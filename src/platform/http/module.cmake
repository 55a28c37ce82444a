# libcurl stays private: no public header of the engine layer names a curl type.
find_package(CURL REQUIRED)
zarvel_sources(zarvel_platform_http ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_http PRIVATE CURL::libcurl)
