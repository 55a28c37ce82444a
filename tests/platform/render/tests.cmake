# Drawing tests. The GL ones run without an X server through SDL's offscreen driver (an
# EGL pbuffer on Mesa's software renderer); label "gl".
set(render_test_dir ${CMAKE_CURRENT_LIST_DIR})
zarvel_test(test_render_gl
  SOURCES ${render_test_dir}/GlFixture.cpp ${render_test_dir}/RenderSceneTest.cpp
  LIBS zarvel_platform SDL2::SDL2
  ENV SDL_VIDEODRIVER=offscreen
  LABELS gl)
zarvel_test(test_render
  SOURCES ${render_test_dir}/ImageTest.cpp ${render_test_dir}/ParticleSystemTest.cpp
          ${render_test_dir}/NullRendererTest.cpp
  LIBS zarvel_platform)
