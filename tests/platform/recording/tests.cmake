# Gameplay video: encoding and probing with FFmpeg, the videos folder, and (label "gl")
# the window read back through pixel buffers on SDL's offscreen driver.
set(rec_test_dir ${CMAKE_CURRENT_LIST_DIR})
zarvel_test(test_recording
  SOURCES ${rec_test_dir}/VideoRecorderTest.cpp ${rec_test_dir}/ScreenRecorderTest.cpp
          ${rec_test_dir}/RecordingFolderTest.cpp ${rec_test_dir}/RecordingSupport.cpp
  LIBS zarvel_platform PkgConfig::ZARVEL_FFMPEG)
set(rec_gl_sources ${rec_test_dir}/ScreenRecorderGlTest.cpp ${rec_test_dir}/RecordingSupport.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/render/GlFixture.cpp)
zarvel_test(test_recording_gl
  SOURCES ${rec_gl_sources}
  LIBS zarvel_platform SDL2::SDL2 PkgConfig::ZARVEL_FFMPEG
  ENV SDL_VIDEODRIVER=offscreen
  LABELS gl)
# The same on OpenGL ES 3.0, as phones and tablets have it.
zarvel_test(test_recording_gles
  SOURCES ${rec_gl_sources}
  LIBS zarvel_platform SDL2::SDL2 PkgConfig::ZARVEL_FFMPEG
  ENV SDL_VIDEODRIVER=offscreen ZARVEL_TEST_GLES=1
  LABELS gl)
# FFmpeg opened on first use: a binary of its own that, like the game, links no FFmpeg.
zarvel_test(test_recording_library SOURCES ${rec_test_dir}/FfmpegLibraryTest.cpp
  LIBS zarvel_platform)
target_include_directories(test_recording_library PRIVATE ${ZARVEL_FFMPEG_INCLUDE_DIRS})
