/*
 * Shapes are drawn by taking the signed distance from each pixel's centre to the outline, turning
 * it into coverage and keeping the larger value in a Mask; polygons use scanline crossings
 * instead. A mask can then be blurred and laid or added onto a float Canvas, whose colours may
 * exceed 1 until they become bytes. The noise rests on an integer hash of lattice cells, so it
 * needs no stored state.
 */
#include "tools/q2content/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest step, so 0.5 gives 128, and cuts off values that Add has pushed above 1.
unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Coverage of a pixel by a shape whose signed distance (negative inside) is d.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Keeping the maximum instead of the sum stops overlapping shapes from building up where they
// meet. Pixels off the mask are dropped, so shapes may hang over its edge.
void Raise(Mask& mask, int x, int y, float value) {
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return;
  float& m = mask.at(x, y);
  m = std::max(m, value);
}

}  // namespace

Rgb Grey(float v) { return {v, v, v}; }

Rgb Mix(const Rgb& a, const Rgb& b, float f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

float Mask::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return v[static_cast<size_t>(y) * width + x];
}

// A canvas pixel reads the mask at (x - dx, y - dy), so positive offsets move the shape right and
// down. Mask and canvas may differ in size, because reads outside the mask give 0 and leave the
// canvas as it was.
void Canvas::Paint(const Mask& mask, const Rgb& colour, float opacity, int dx, int dy) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float a = mask.get(x - dx, y - dy) * opacity;
      if (a > 0) at(x, y) = Mix(at(x, y), colour, std::min(a, 1.0f));
    }
}

// The sum is not capped here: overlapping glows may pass 1, and a later Paint blends with that
// unclamped colour.
void Canvas::Add(const Mask& mask, const Rgb& colour, float gain, int dx, int dy) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float a = mask.get(x - dx, y - dy) * gain;
      if (a <= 0) continue;
      Rgb& p = at(x, y);
      p.r += colour.r * a, p.g += colour.g * a, p.b += colour.b * a;
    }
}

Picture Canvas::ToPicture() const {
  Picture picture;
  picture.width = width, picture.height = height, picture.channels = 3;
  picture.pixels.reserve(px.size() * 3);
  for (const Rgb& p : px) {
    picture.pixels.push_back(Byte(p.r));
    picture.pixels.push_back(Byte(p.g));
    picture.pixels.push_back(Byte(p.b));
  }
  return picture;
}

Picture Canvas::ToSwappedPicture() const {
  Picture picture = ToPicture();
  for (size_t i = 0; i + 2 < picture.pixels.size(); i += 3) std::swap(picture.pixels[i], picture.pixels[i + 2]);
  return picture;
}

Picture ToGreyPicture(const Mask& mask) {
  Picture picture;
  picture.width = mask.width, picture.height = mask.height, picture.channels = 1;
  picture.pixels.reserve(mask.v.size());
  for (float v : mask.v) picture.pixels.push_back(Byte(v));
  return picture;
}

// The unsigned arithmetic wraps by design. The low 24 bits, which a float holds exactly, are
// divided by 2^24 - 1, so both 0 and 1 can occur.
float Hash01(unsigned a, unsigned b, unsigned seed) {
  unsigned h = a * 374761393u + b * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, float scale, unsigned seed) {
  float fx = x / scale, fy = y / scale;
  float ix = std::floor(fx), iy = std::floor(fy);
  float tx = fx - ix, ty = fy - iy;
  // Eases the weights so that the slope is zero at the cell borders; plain linear weights would
  // leave visible creases along the lattice.
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  // The offset keeps cells left of or above the origin positive: x = -5 at scale 10 lies in cell
  // -1, which becomes 99999, with 100000 as its right neighbour.
  unsigned ux = static_cast<unsigned>(static_cast<int>(ix) + 100000), uy = static_cast<unsigned>(static_cast<int>(iy) + 100000);
  float a = Hash01(ux, uy, seed), b = Hash01(ux + 1, uy, seed);
  float c = Hash01(ux, uy + 1, seed), d = Hash01(ux + 1, uy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave has half the strength and half the feature size of the one before, and its own seed
// so that the layers differ. Dividing by the summed weights (1.875 for four octaves) keeps the
// result in 0..1. At least one octave is needed, or this divides 0 by 0.
float Fractal(float x, float y, float scale, unsigned seed, int octaves) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, scale, seed + i * 17) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
    scale *= 0.5f;
  }
  return sum / weight;
}

// The box is two pixels larger than the disc to take in the soft rim. With radius 10, a pixel
// centre 9.5 away is fully covered, one 10 away half and one 10.5 away not at all.
void FillDisc(Mask& mask, float cx, float cy, float radius, float value) {
  int x0 = static_cast<int>(cx - radius - 2), x1 = static_cast<int>(cx + radius + 2);
  int y0 = static_cast<int>(cy - radius - 2), y1 = static_cast<int>(cy + radius + 2);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      Raise(mask, x, y, value * Coverage(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius));
}

void FillRing(Mask& mask, float cx, float cy, float inner, float outer, float value) {
  int x0 = static_cast<int>(cx - outer - 2), x1 = static_cast<int>(cx + outer + 2);
  int y0 = static_cast<int>(cy - outer - 2), y1 = static_cast<int>(cy + outer + 2);
  // The ring is treated as a band around its middle circle: inner 8 and outer 12 give mid 10 and
  // half 2, so a centre 12 away lies exactly on the edge.
  float mid = (inner + outer) / 2, half = (outer - inner) / 2;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      Raise(mask, x, y, value * Coverage(std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - mid) - half));
}

void FillRect(Mask& mask, float x0, float y0, float x1, float y1, float value) {
  for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y)
    for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // The largest of the four side distances is negative only inside. Edges on whole pixels come
      // out sharp: with x0 = 10, pixel 10 gets -0.5 (full) and pixel 9 gets 0.5 (none).
      float d = std::max(std::max(x0 - px, px - x1), std::max(y0 - py, py - y1));
      Raise(mask, x, y, value * Coverage(d));
    }
}

void StrokeLine(Mask& mask, float x0, float y0, float x1, float y1, float width, float value) {
  float half = width / 2;
  int left = static_cast<int>(std::min(x0, x1) - half - 2), right = static_cast<int>(std::max(x0, x1) + half + 2);
  int top = static_cast<int>(std::min(y0, y1) - half - 2), bottom = static_cast<int>(std::max(y0, y1) + half + 2);
  float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // The nearest point on the segment, as a fraction of its length. Clamping it makes the ends
      // round, and a segment of zero length becomes a disc instead of dividing by zero.
      float t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0;
      Raise(mask, x, y, value * Coverage(std::hypot(px - t * dx, py - t * dy) - half));
    }
}

void FillPolygon(Mask& mask, const std::vector<float>& xy, float value) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  // Four samples per pixel across, one per row: enough for the soft pictures here.
  for (int y = 0; y < mask.height; ++y) {
    float sy = y + 0.5f;
    std::vector<float> crossings;
    for (size_t i = 0; i < n; ++i) {
      float ax = xy[2 * i], ay = xy[2 * i + 1];
      float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // Counting a point on the sample row as above it makes a shared corner count consistently,
      // so the crossings come in pairs. Horizontal edges never pass the test, which keeps by - ay
      // from being zero.
      if ((ay <= sy) != (by <= sy)) crossings.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      float a = crossings[k], b = crossings[k + 1];
      for (int x = std::max(0, static_cast<int>(a)); x <= std::min(mask.width - 1, static_cast<int>(b)); ++x) {
        // The exact overlap of the span with this pixel: a span from 2.25 to 5.5 gives pixel 2 a
        // value of 0.75, pixels 3 and 4 a value of 1, and pixel 5 a value of 0.5.
        float covered = std::clamp(std::min(b, x + 1.0f) - std::max(a, static_cast<float>(x)), 0.0f, 1.0f);
        Raise(mask, x, y, value * covered);
      }
    }
  }
}

// Each pass blurs along the rows into temp, then down the columns back into out, which costs far
// less than a square window. The divisor stays the full window width at the borders, where outside
// pixels count as 0, so shapes touching the edge fade there.
Mask Blur(const Mask& mask, int radius) {
  Mask out = mask;
  if (radius < 1) return out;
  Mask temp(mask.width, mask.height);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < mask.height; ++y)
      for (int x = 0; x < mask.width; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += out.get(x + k, y);
        temp.at(x, y) = sum / (2 * radius + 1);
      }
    for (int y = 0; y < mask.height; ++y)
      for (int x = 0; x < mask.width; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += temp.get(x, y + k);
        out.at(x, y) = sum / (2 * radius + 1);
      }
  }
  return out;
}

// The edges must differ but may be given in falling order: Smoothstep(10, 0, 2) has t = 0.8 and
// returns 0.896.
float Smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
