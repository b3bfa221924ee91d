#pragma once
// The frame's own drawing surface: a 640 × 480 framebuffer object with
// colour, depth and stencil like the window's, bound while frames are drawn,
// so everything that reads the frame (screenshots, captures, tests) reads
// it, whatever the window's size. Present copies it into the window, scaled
// to fit with black bars (display/PictureFit.h).
//
// Where the OpenGL driver offers no framebuffer objects, Create says so and
// frames are drawn straight into the window as before.
#include "display/PictureFit.h"

class OffscreenTarget {
 public:
  // Needs the window's context current. False when framebuffer objects are
  // missing or the target cannot be made complete.
  bool Create(int width, int height);
  // Deletes the target; the window's own buffers are drawn to again.
  void Release();
  bool Active() const { return framebuffer_ != 0; }

  // Draws the target into the window's back buffer at the fitting place of
  // a window of windowWidth × windowHeight (black around it), then binds the
  // target again for the next frame. The GL state the effects set is kept.
  void Present(int windowWidth, int windowHeight);

 private:
  int width_ = 0;
  int height_ = 0;
  unsigned framebuffer_ = 0;
  unsigned colorBuffer_ = 0;
  unsigned depthStencilBuffer_ = 0;
};
