find_package(SQLite3 REQUIRED)
zarvel_test(test_prefs SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerPrefsTest.cpp
            LIBS zarvel_platform SQLite::SQLite3)
