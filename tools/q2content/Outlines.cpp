/*
 * Computes closed Bézier outlines and hands them out by name. OutlineByName picks the shape and
 * its size, then a maker sets the anchors around the origin and gives each an incoming and an
 * outgoing handle. The first anchor is not repeated at the end, so whoever draws the outline must
 * join the last point to the first.
 */
#include "tools/q2content/Outlines.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCircleRadius = 1.25f;
constexpr float kStarOuter = 1.5f;

void Set(float* v, float x, float y) { v[0] = x, v[1] = y, v[2] = 0; }

}  // namespace

std::vector<OutlinePoint> MakeCircleOutline(float radius) {
  const int n = 8;
  // Handle length for a quarter circle split in two: 4/3 tan(angle / 4).
  float handle = radius * 4.0f / 3.0f * std::tan(kPi / (2 * n));
  std::vector<OutlinePoint> points(n);
  for (int i = 0; i < n; ++i) {
    // Starts at -90 degrees, which is up because y grows downwards, and advances 45 degrees per
    // anchor.
    float a = -kPi / 2 + 2 * kPi * i / n;
    float x = radius * std::cos(a), y = radius * std::sin(a);
    float tx = -std::sin(a), ty = std::cos(a);  // direction of travel
    Set(points[i].anchor, x, y);
    Set(points[i].in, x - tx * handle, y - ty * handle);
    Set(points[i].out, x + tx * handle, y + ty * handle);
  }
  return points;
}

std::vector<OutlinePoint> MakeStarOutline(int tips, float outer, float inner) {
  int n = 2 * tips;
  std::vector<float> xs(n), ys(n);
  for (int i = 0; i < n; ++i) {
    float a = -kPi / 2 + kPi * i / tips;
    // Even points are tips and odd ones notches, so point 0 is a tip.
    float r = (i % 2 == 0) ? outer : inner;
    xs[i] = r * std::cos(a), ys[i] = r * std::sin(a);
  }
  std::vector<OutlinePoint> points(n);
  for (int i = 0; i < n; ++i) {
    // Adding n before the modulo keeps prev from going negative: with n = 10, i = 0 gives 9.
    int prev = (i + n - 1) % n, next = (i + 1) % n;
    // Handles a third of the way along each edge keep the edges straight.
    Set(points[i].anchor, xs[i], ys[i]);
    Set(points[i].in, xs[i] + (xs[prev] - xs[i]) / 3, ys[i] + (ys[prev] - ys[i]) / 3);
    Set(points[i].out, xs[i] + (xs[next] - xs[i]) / 3, ys[i] + (ys[next] - ys[i]) / 3);
  }
  return points;
}

bool OutlineByName(const std::string& name, std::vector<OutlinePoint>* points) {
  if (name == "cercle" || name == "circle") {
    *points = MakeCircleOutline(kCircleRadius);
    return true;
  }
  for (const char* prefix : {"etoile", "star"}) {
    std::string p = prefix;
    // Exactly one character may follow the prefix, so "star12" ends in false with *points
    // untouched.
    if (name.size() == p.size() + 1 && name.compare(0, p.size(), p) == 0) {
      int tips = name.back() - '0';
      if (tips < 3 || tips > 8) return false;
      // Stars with more tips have shallower notches, so that all read as stars.
      float inner = kStarOuter * (0.38f + 0.04f * (tips - 3));
      *points = MakeStarOutline(tips, kStarOuter, inner);
      return true;
    }
  }
  return false;
}
