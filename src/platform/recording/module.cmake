# Gameplay video: H.264 and AAC in MP4 through FFmpeg, encoded on a worker thread.
find_package(Threads REQUIRED)
pkg_check_modules(ZARVEL_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
zarvel_sources(zarvel_platform_recording ${CMAKE_CURRENT_LIST_DIR})
# FFmpeg's headers only: FfmpegLibrary opens the libraries when a video is first written
# or read, so a game that never records does not load them.
target_include_directories(zarvel_platform_recording PRIVATE ${ZARVEL_FFMPEG_INCLUDE_DIRS})
target_compile_options(zarvel_platform_recording PRIVATE ${ZARVEL_FFMPEG_CFLAGS_OTHER})
target_link_libraries(zarvel_platform_recording PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
