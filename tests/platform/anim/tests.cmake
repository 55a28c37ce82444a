zarvel_test(test_platform_anim SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationTest.cpp LIBS zarvel_platform)
add_dependencies(test_platform_anim zarvel_assets)
