#pragma once
// The render scale: how many pixels across and down of the drawn frame
// stand for one pixel of the 640 × 480 picture. At scale 2 the frame is
// drawn 1280 × 960. Projections in picture units need nothing; whatever
// OpenGL counts in real pixels (viewports, scissor boxes, line widths,
// point sizes) goes through the functions here, so that the frame at any
// scale, reduced back to 640 × 480, is the picture drawn at scale 1.
// The window (display/GLWindow.h) sets the scale when it makes its target.
#include <string>

constexpr int kMinRenderScale = 1;
constexpr int kMaxRenderScale = 4;
// What --scale auto asks for: the window's size and the renderer decide.
constexpr int kAutoRenderScale = 0;

// The scale the frames are drawn at now (1 until a window sets it).
int RenderScale();
void SetRenderScale(int scale);

// glViewport and glScissor for a box given in picture pixels, counted from
// the bottom left as OpenGL does.
void SetPictureViewport(int x, int y, int width, int height);
// glLineWidth and glPointSize for a size in picture pixels.
void SetPictureLineWidth(float width);
void SetPicturePointSize(float size);

// The scale chosen, and why, as the presentation line says it:
// "scale 2 (window 1920 x 1080)".
struct ScaleChoice {
  int scale = 1;
  std::string reason;
};

// Picks the render scale: the one asked for (1..4), else (auto) the largest
// whole scale at which the 640 × 480 picture still fits the drawable of
// drawableWidth × drawableHeight, up to 4; but 1 on a software rasterizer
// (the GL renderer string names llvmpipe, softpipe or swrast), whose
// drawing time grows with every pixel filled.
ScaleChoice ChooseRenderScale(int asked, int drawableWidth, int drawableHeight, const char* renderer);

// The whole scale nearest to the one that fills a picture of pictureHeight
// rows (1080 → 2), from 1 to 4.
int ScaleForHeight(int pictureHeight);
