find_package(PNG REQUIRED)
zarvel_test(test_platform_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SoftRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventSystemTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnimatorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotTest.cpp
  LIBS zarvel_platform PNG::PNG)
# Pictures of the software-drawn pages land here for a look.
target_compile_definitions(test_platform_ui PRIVATE
  ZARVEL_UI_SNAPSHOT_DIR="${CMAKE_BINARY_DIR}/ui-snapshots")
