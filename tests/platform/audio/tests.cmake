zarvel_test(test_platform_audio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AudioMixTest.cpp
  LIBS zarvel_platform)
add_dependencies(test_platform_audio zarvel_assets)
