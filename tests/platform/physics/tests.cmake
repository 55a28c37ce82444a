zarvel_test(test_physics
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ContactTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LifecycleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RigidbodyTest.cpp
  LIBS zarvel_platform)
