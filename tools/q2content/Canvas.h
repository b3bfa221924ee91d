#pragma once
// A small drawing kit for the generated pictures: float canvases (colour or
// grey), soft shapes, blurs and a deterministic value noise. Everything here
// is pure arithmetic, so the same call gives the same bytes on every run.
#include <string>
#include <vector>

struct Picture {
  int width = 0, height = 0, channels = 3;
  std::vector<unsigned char> pixels;  // rows top-down, RGB or grey
};

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// The demo's palette: the effects' own orange, black and greys.
constexpr Rgb kOrange{0.9f, 0.5f, 0.1f};
constexpr Rgb kDeepOrange{0.55f, 0.22f, 0.04f};
constexpr Rgb kYellow{1.0f, 0.84f, 0.35f};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
Rgb Grey(float v);
Rgb Mix(const Rgb& a, const Rgb& b, float f);

// A grey coverage or value field, 0..1 per pixel.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> v;
  Mask() = default;
  Mask(int w, int h, float fill = 0) : width(w), height(h), v(static_cast<size_t>(w) * h, fill) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  float get(int x, int y) const;  // 0 outside
};

// A colour canvas of floats.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  Canvas(int w, int h, Rgb fill = kBlack) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  // Lays `colour` over the canvas with the mask as opacity, moved by (dx, dy).
  void Paint(const Mask& mask, const Rgb& colour, float opacity = 1, int dx = 0, int dy = 0);
  // Adds `colour` times the mask (light, glows).
  void Add(const Mask& mask, const Rgb& colour, float gain = 1, int dx = 0, int dy = 0);
  Picture ToPicture() const;
  // The picture with red and blue exchanged, for readers that show them exchanged.
  Picture ToSwappedPicture() const;
};

Picture ToGreyPicture(const Mask& mask);

// Smooth noise in 0..1 with features about `scale` pixels wide, from a seed.
float ValueNoise(float x, float y, float scale, unsigned seed);
// Several octaves of ValueNoise.
float Fractal(float x, float y, float scale, unsigned seed, int octaves = 4);
// A hash of integers to 0..1.
float Hash01(unsigned a, unsigned b, unsigned seed);

// Shapes into masks (anti-aliased over about one pixel).
void FillDisc(Mask& mask, float cx, float cy, float radius, float value = 1);
void FillRing(Mask& mask, float cx, float cy, float inner, float outer, float value = 1);
void FillRect(Mask& mask, float x0, float y0, float x1, float y1, float value = 1);
// A line segment of the given width with round ends.
void StrokeLine(Mask& mask, float x0, float y0, float x1, float y1, float width, float value = 1);
// A filled polygon (even-odd), points as x, y pairs.
void FillPolygon(Mask& mask, const std::vector<float>& xy, float value = 1);

// A box blur repeated three times (close to a Gaussian of about `radius`).
Mask Blur(const Mask& mask, int radius);
float Smoothstep(float e0, float e1, float x);
