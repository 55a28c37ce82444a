# Sound on OpenAL Soft.
find_package(OpenAL REQUIRED)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PRIVATE OpenAL::OpenAL)
