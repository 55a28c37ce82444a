zarvel_test(test_runner
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HeroLocomotionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeroRampTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeroContactTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashFlowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PowerUpTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectUpScoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnemyControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraEffectsTest.cpp
  LIBS zarvel_game)
