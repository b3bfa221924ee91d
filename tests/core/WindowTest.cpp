/*
 * Checks the window through its live GL context: the state it starts with, the 2D projection and
 * the keys it reacts to. Drawing is verified by reading single pixels back. Key presses are put
 * into SDL's event queue and take effect when PumpFrame runs, so each check on the window's flags
 * comes after that call.
 */
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"

namespace {

using WindowTest = GLTest;

TEST_F(WindowTest, DefaultStateIsWhatEffectsAssume) {
  GLint depthFunc = 0, src = 0, dst = 0, viewport[4] = {};
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  glGetIntegerv(GL_BLEND_DST_RGB, &dst);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::DepthTest));
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::Texture2D));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::CullFace));
  // With GL_LEQUAL, a later surface at the same depth as an earlier one is still drawn over it.
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  EXPECT_EQ(draw::GetCullFace(), draw::Face::Back);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);

  GLint stencilBits = 0, depthBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_EQ(stencilBits, 8);
  // The stencil size has to match exactly, while a depth buffer with more than 24 bits is accepted
  // too.
  EXPECT_GE(depthBits, 24);
}

TEST_F(WindowTest, ScreenSpaceMapsCornersToCornerPixels) {
  draw::ClearColor(0, 0, 0, 0);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  Set2DProjection();
  // Texturing and the depth test are on by default. They are turned off so that the squares show
  // their plain colours whatever texture or depth is current.
  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::DepthTest);
  // One-pixel squares just inside the top-left and bottom-right corners.
  draw::Begin(draw::Primitive::Quads);
  draw::Color(1, 0, 0);
  draw::Vertex(0, 0), draw::Vertex(0, 1), draw::Vertex(1, 1), draw::Vertex(1, 0);
  draw::Color(0, 1, 0);
  draw::Vertex(639, 479), draw::Vertex(639, 480), draw::Vertex(640, 480), draw::Vertex(640, 479);
  draw::End();

  EXPECT_EQ(ReadPixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(ReadPixel(639, 479), (Rgb{0, 255, 0}));
  // The diagonal neighbours stay black, so each square covers its own pixel and a projection off
  // by one would show here.
  EXPECT_EQ(ReadPixel(638, 478), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(1, 1), (Rgb{0, 0, 0}));
}

}  // namespace

namespace {

// SDL_PushEvent copies the event into the queue, so a local one is enough. The empty braces zero
// the fields that aren't set.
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
  // Compared with the real state and not with true, since the switch may be refused.
  EXPECT_EQ(window->fullscreen, entered);
  PushKey(SDLK_RETURN, KMOD_LALT);
  window->PumpFrame();
  EXPECT_EQ(window->fullscreen, ReallyFullscreen());
  // Only when the first press did enter fullscreen can the second be expected to leave it.
  if (entered) {
    EXPECT_FALSE(ReallyFullscreen());
  }
  EXPECT_FALSE(window->quit);

  // Still drawing into a 640 × 480 frame through the same context.
  draw::ClearColor(0, 0, 1, 0);
  draw::Clear(draw::ClearBuffers::Color);
  EXPECT_EQ(ReadPixel(639, 479), (Rgb{0, 0, 255}));
}

// Enter needs Alt to toggle, and Escape held with Alt is ignored, so both flags stay clear after
// the two presses.
TEST_F(WindowTest, EnterAloneAndAltEscapeDoNotQuitOrToggle) {
  PushKey(SDLK_RETURN, KMOD_NONE);
  PushKey(SDLK_ESCAPE, KMOD_LALT);
  window->PumpFrame();
  EXPECT_FALSE(window->fullscreen);
  EXPECT_FALSE(window->quit);
}

}  // namespace
