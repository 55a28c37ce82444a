# Gameplay video: H.264 and AAC in MP4 through FFmpeg, encoded on a worker thread.
find_package(Threads REQUIRED)
pkg_check_modules(ZARVEL_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
zarvel_sources(zarvel_platform ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvel_platform PRIVATE PkgConfig::ZARVEL_FFMPEG Threads::Threads)
