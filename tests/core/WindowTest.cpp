#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/GLTestWindow.h"

namespace {

using WindowTest = GLTest;

TEST_F(WindowTest, DefaultStateIsWhatEffectsAssume) {
  GLint depthFunc = 0, cullFace = 0, src = 0, dst = 0, viewport[4] = {};
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  EXPECT_EQ(cullFace, GL_BACK);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);

  GLint stencilBits = 0, depthBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_EQ(stencilBits, 8);
  EXPECT_GE(depthBits, 24);
}

TEST_F(WindowTest, ScreenSpaceMapsCornersToCornerPixels) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Set2DProjection();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  // One-pixel squares just inside the top-left and bottom-right corners.
  glBegin(GL_QUADS);
  glColor3f(1, 0, 0);
  glVertex2f(0, 0), glVertex2f(0, 1), glVertex2f(1, 1), glVertex2f(1, 0);
  glColor3f(0, 1, 0);
  glVertex2f(639, 479), glVertex2f(639, 480), glVertex2f(640, 480), glVertex2f(640, 479);
  glEnd();

  EXPECT_EQ(ReadPixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(ReadPixel(639, 479), (Rgb{0, 255, 0}));
  EXPECT_EQ(ReadPixel(638, 478), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(1, 1), (Rgb{0, 0, 0}));
}

}  // namespace

namespace {

void PushKey(SDL_Keycode key, Uint16 modifiers) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// Whether the window really covers the screen, as the window system has it.
bool ReallyFullscreen() { return (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN) != 0; }

// The flag follows the real window: a display without a 640 × 480 mode
// (Xvfb's single mode, say) refuses the switch and the flag stays windowed.
TEST_F(WindowTest, AltEnterTogglesFullscreenAndKeepsTheContext) {
  ASSERT_EQ(window->fullscreen, 0);
  ASSERT_FALSE(ReallyFullscreen());
  PushKey(SDLK_RETURN, KMOD_LALT);
  window->PumpFrame();
  bool entered = ReallyFullscreen();
  EXPECT_EQ(window->fullscreen, entered);
  PushKey(SDLK_RETURN, KMOD_LALT);
  window->PumpFrame();
  EXPECT_EQ(window->fullscreen, ReallyFullscreen());
  if (entered) {
    EXPECT_FALSE(ReallyFullscreen());
  }
  EXPECT_FALSE(window->quit);

  // Still drawing into a 640 × 480 frame through the same context.
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(ReadPixel(639, 479), (Rgb{0, 0, 255}));
}

TEST_F(WindowTest, EnterAloneAndAltEscapeDoNotQuitOrToggle) {
  PushKey(SDLK_RETURN, KMOD_NONE);
  PushKey(SDLK_ESCAPE, KMOD_LALT);
  window->PumpFrame();
  EXPECT_FALSE(window->fullscreen);
  EXPECT_FALSE(window->quit);
}

}  // namespace
