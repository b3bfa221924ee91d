#pragma once
// Pixel helpers for the film effects' drawing tests.
#include <GL/gl.h>

#include <vector>
#include "display/Screenshot.h"
#include "display/draw/Draw.h"

// The mean of the red, green and blue values over the screen rectangle
// [x0, x1) × [y0, y1), y counted from the top.
inline double MeanBrightness(int x0, int y0, int x1, int y1) {
  int w = x1 - x0, h = y1 - y0;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
  draw::Finish();
  glReadBuffer(GL_BACK);
  ReadRgbPixels(x0, 480 - y1, w, h, pixels.data());
  double sum = 0;
  for (unsigned char v : pixels) sum += v;
  return sum / static_cast<double>(pixels.size());
}

inline void ClearScreen(float r, float g, float b) {
  draw::ClearColor(r, g, b, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
}
