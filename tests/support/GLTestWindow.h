#pragma once
// A real 640 × 480 window with a Mesa OpenGL context for drawing tests (under
// Xvfb when there is no display), and pixel probes of the frame drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "display/GLWindow.h"

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

// True when the colours differ by at most tolerance in every channel.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 2);

// The pixel of the back buffer at screen position (x, y), y counted from the top.
Rgb ReadPixel(int x, int y);

// The one way tests open a window or a GL context: attempt() is tried
// again while it fails (returns false). Under a loaded X server a
// connection is now and then refused; a few tries tell that from having no
// display at all. True once an attempt succeeded.
bool TryRetryingRefusedDisplay(const std::function<bool()>& attempt);

// TryRetryingRefusedDisplay for a GLWindow: open() is tried again while the
// window it makes failed (quit and failed set); with no display at all the
// last window, failed, is returned.
std::unique_ptr<GLWindow> OpenWindowRetrying(const std::function<std::unique_ptr<GLWindow>()>& open);

// A windowed GLWindow titled "q2 test", presented as asked, through
// OpenWindowRetrying.
std::unique_ptr<GLWindow> OpenTestWindow(const PresentationChoice& presentation = PresentationChoice());

// A gtest fixture that opens a windowed GLWindow with the default GL state
// and forgets the effect registry afterwards. Its context is OpenGL ES 3.0,
// as the program's; a fixture that needs OpenGL 1.1's fixed pipeline or
// desktop-only reads (glGetTexImage) sets context to the desktop
// compatibility kind in its constructor.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  GLContextKind context = GLContextKind::OpenGLES30;
  std::unique_ptr<GLWindow> window;
};
