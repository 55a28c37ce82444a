# libcurl stays private: no public header of the engine layer names a curl type.
find_package(CURL REQUIRED)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PRIVATE CURL::libcurl)
