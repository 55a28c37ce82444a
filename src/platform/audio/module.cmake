# Sound on OpenAL Soft.
find_package(OpenAL REQUIRED)
zarvel_sources(zarvel_platform_audio ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform_audio PRIVATE OpenAL::OpenAL)
