zarvel_test(test_platform_assets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GltfTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SvgAndPathsTest.cpp
  LIBS zarvel_platform)
add_dependencies(test_platform_assets zarvel_assets)
