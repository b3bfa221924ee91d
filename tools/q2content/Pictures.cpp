#include "tools/q2content/Pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

Picture Blank(int width, int height, int channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return picture;
}

unsigned char Byte(double v) { return static_cast<unsigned char>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

void Put(Picture& p, int x, int y, double r, double g, double b) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  unsigned char* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 3];
  px[0] = Byte(r), px[1] = Byte(g), px[2] = Byte(b);
}

// 5 × 7 block glyphs for the letters the captions use, one row per byte.
struct Glyph {
  char letter;
  unsigned char rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}},
    {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'G', {14, 17, 16, 23, 17, 17, 15}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'.', {0, 0, 0, 0, 0, 12, 12}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == std::toupper(static_cast<unsigned char>(c))) return &g;
  return nullptr;
}

}  // namespace

Picture MakePlasma(int variant) {
  Picture p = Blank(640, 480, 3);
  double shift = variant * 1.7;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      double u = x / 640.0, v = y / 480.0;
      double value = std::sin(u * 9 + shift) + std::sin(v * 7 - shift) +
                     std::sin((u + v) * 6 + shift * 2) + std::sin(std::hypot(u - 0.5, v - 0.5) * 14);
      double h = value * 0.25;
      Put(p, x, y, 0.5 + 0.5 * std::sin(kPi * h + variant), 0.5 + 0.5 * std::sin(kPi * h + 2.1 + variant),
          0.5 + 0.5 * std::sin(kPi * h + 4.2));
    }
  return p;
}

Picture MakeRings() {
  Picture p = Blank(640, 480, 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      double d = std::hypot(x - 420.0, y - 180.0);
      double ring = 0.5 + 0.5 * std::cos(d * 0.25);
      double glow = std::exp(-d / 220.0);
      Put(p, x, y, ring * glow + 0.1, ring * 0.6 * glow + 0.05, glow * 0.9 + 0.15 * (1 - ring));
    }
  return p;
}

Picture MakeLoadingEmblem(int size) {
  Picture p = Blank(size, size, 3);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double dx = x - c + 0.5, dy = y - c + 0.5;
      double r = std::hypot(dx, dy) / c;
      double angle = std::atan2(dy, dx);
      bool blade = std::fmod(angle + kPi + r * 1.5, kPi / 3) < kPi / 6;
      double ring = (r > 0.82 && r < 0.9) ? 1.0 : 0.0;
      double inside = (r < 0.8 && blade) ? (1 - r) : 0.0;
      Put(p, x, y, ring + inside * 1.2, ring * 0.8 + inside * 0.6, ring * 0.3 + inside * 0.2);
    }
  return p;
}

Picture MakeCaption(const char* text, int scale) {
  int letters = static_cast<int>(std::strlen(text));
  Picture p = Blank((letters * 6 + 1) * scale, 9 * scale, 3);
  for (int i = 0; i < letters; ++i) {
    const Glyph* glyph = FindGlyph(text[i]);
    if (!glyph) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (!(glyph->rows[row] & (16 >> col))) continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            int x = (1 + i * 6 + col) * scale + sx, y = (1 + row) * scale + sy;
            double shade = 0.75 + 0.25 * (1 - static_cast<double>(sy) / scale);
            Put(p, x, y, shade, shade * 0.85, shade * 0.55);
          }
      }
  }
  return p;
}

Picture MakeSoftDisc(int size) {
  Picture p = Blank(size, size, 1);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = std::hypot(x - c + 0.5, y - c + 0.5) / c;
      p.pixels[static_cast<size_t>(y) * size + x] = Byte(1.0 - std::clamp((r - 0.5) / 0.5, 0.0, 1.0));
    }
  return p;
}
