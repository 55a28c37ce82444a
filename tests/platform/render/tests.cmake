# Drawing tests. The GL ones run without an X server through SDL's offscreen driver (an
# EGL pbuffer on Mesa's software renderer); label "gl".
set(render_test_dir ${CMAKE_CURRENT_LIST_DIR})
set(render_gl_sources ${render_test_dir}/GlFixture.cpp ${render_test_dir}/RenderSceneTest.cpp)
zarvel_test(test_render_gl
  SOURCES ${render_gl_sources}
  LIBS zarvel_platform SDL2::SDL2
  ENV SDL_VIDEODRIVER=offscreen
  LABELS gl)
# The same scenes on OpenGL ES 3.0, as phones and tablets have it.
zarvel_test(test_render_gles
  SOURCES ${render_gl_sources}
  LIBS zarvel_platform SDL2::SDL2
  ENV SDL_VIDEODRIVER=offscreen ZARVEL_TEST_GLES=1
  LABELS gl)
zarvel_test(test_render
  SOURCES ${render_test_dir}/ImageTest.cpp ${render_test_dir}/ParticleSystemTest.cpp
          ${render_test_dir}/NullRendererTest.cpp
  LIBS zarvel_platform)
