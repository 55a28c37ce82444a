zarvel_test(test_platform_audio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AudioMixTest.cpp
  LIBS zarvel_platform)
add_dependencies(test_platform_audio zarvel_assets)
# The card's side, with OpenAL Soft's wave writer as the card (its own process: the
# device is opened once per process).
zarvel_test(test_platform_audio_output SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioOutputTest.cpp
  LIBS zarvel_platform)
