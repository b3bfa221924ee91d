/*
 * Opens the window that drawing tests run in and reads back what they drew. GLTest::SetUp goes
 * through OpenTestWindow and OpenWindowRetrying to the retry loop, and TearDown closes the window
 * and empties the effect registry. ReadPixel takes no window, so one must be open when it is
 * called.
 */
#include "GLTestWindow.h"

#include <GL/gl.h>

#include <ostream>

#include "core/Effect.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "platform/Clock.h"

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

Rgb ReadPixel(int x, int y) {
  unsigned char pixel[3] = {0, 0, 0};
  draw::Finish();
  // Turns a row counted from the top into one counted from the bottom: y = 0 reads row 479.
  ReadRgbPixels(x, 479 - y, 1, 1, pixel);
  return Rgb{pixel[0], pixel[1], pixel[2]};
}

bool TryRetryingRefusedDisplay(const std::function<bool()>& attempt) {
  constexpr int kAttempts = 5;
  constexpr int kPauseMs = 200;
  for (int i = 0; i < kAttempts; ++i) {
    // Pauses only between attempts, so five failures cost four pauses, 800 ms.
    if (i > 0) SleepMs(kPauseMs);
    if (attempt()) return true;
  }
  return false;
}

std::unique_ptr<GLWindow> OpenWindowRetrying(const std::function<std::unique_ptr<GLWindow>()>& open) {
  std::unique_ptr<GLWindow> window;
  TryRetryingRefusedDisplay([&]() {
    window.reset();  // one window at a time: the failed one goes first
    window = open();
    // open must return a window even on failure, since failed is read through the pointer.
    return !window->failed;
  });
  return window;
}

std::unique_ptr<GLWindow> OpenTestWindow(const PresentationChoice& presentation) {
  return OpenWindowRetrying([&presentation]() {
    DisplayChoice windowed;
    windowed.fullscreen = 0;
    return std::make_unique<GLWindow>("q2 test", 0, &windowed, presentation);
  });
}

void GLTest::SetUp() {
  PresentationChoice presentation;
  presentation.context = context;
  window = OpenTestWindow(presentation);
  ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
}

void GLTest::TearDown() {
  if (window) window->Shutdown();
  window.reset();
  ClearRegistry();
}
