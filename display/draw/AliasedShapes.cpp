#include "display/draw/AliasedShapes.h"

#include <algorithm>
#include <cmath>

namespace draw {

namespace {

BatchVertex Between(const BatchVertex& a, const BatchVertex& b, float t) {
  BatchVertex v;
  for (int i = 0; i < 4; ++i) v.clip[i] = a.clip[i] + t * (b.clip[i] - a.clip[i]);
  for (int i = 0; i < 4; ++i) v.color[i] = a.color[i] + t * (b.color[i] - a.color[i]);
  for (int i = 0; i < 3; ++i) v.texCoord[i] = a.texCoord[i] + t * (b.texCoord[i] - a.texCoord[i]);
  return v;
}

struct WindowPoint {
  float x, y;
};

// The viewport transform as a scale and an offset per axis, in the form
// the rasterizer computes it, so positions on pixel edges round alike.
struct ViewportTransform {
  float scale[2], offset[2];
  explicit ViewportTransform(const int viewport[4]) {
    for (int axis = 0; axis < 2; ++axis) {
      scale[axis] = static_cast<float>(viewport[2 + axis]) * 0.5f;
      offset[axis] = static_cast<float>(viewport[axis]) + scale[axis];
    }
  }
};

WindowPoint ToWindow(const BatchVertex& v, const int viewport[4]) {
  const ViewportTransform t(viewport);
  const float w = v.clip[3];
  return {v.clip[0] / w * t.scale[0] + t.offset[0], v.clip[1] / w * t.scale[1] + t.offset[1]};
}

// Rounded to the rasterizer's sub-pixel grid, as Mesa rounds a position
// before it finds the pixels around it: a point computed a hair short of a
// pixel edge lands on the edge.
constexpr float kSubPixelSteps = 256;

WindowPoint Snapped(WindowPoint p) {
  return {std::round(p.x * kSubPixelSteps) / kSubPixelSteps, std::round(p.y * kSubPixelSteps) / kSubPixelSteps};
}

// v moved to the window point p, its depth and w kept.
BatchVertex AtWindowPoint(const BatchVertex& v, WindowPoint p, const int viewport[4]) {
  const ViewportTransform t(viewport);
  BatchVertex moved = v;
  const float w = v.clip[3];
  moved.clip[0] = (p.x - t.offset[0]) / t.scale[0] * w;
  moved.clip[1] = (p.y - t.offset[1]) / t.scale[1] * w;
  return moved;
}

// Where, along the major axis, the line leaves the diamond of the pixel in
// column `column` it passes through (GL's diamond-exit rule), moving
// forward (towards larger major coordinates) or back.
float DiamondExit(int column, float p0, float p1, float slope, bool forward) {
  const float centre = static_cast<float>(column) + 0.5f;
  const float minorAtCentre = p1 + slope * (centre - p0);
  const float e = minorAtCentre - (std::floor(minorAtCentre) + 0.5f);  // off the pixel's centre
  const float m = forward ? slope : -slope;
  // |t| + |e + m t| = 1/2 for the t past the centre in the moving direction.
  float t = (0.5f - e) / (1 + m);
  if (!(e + m * t >= 0)) t = (0.5f + e) / (1 - m);
  return forward ? centre + t : centre - t;
}

// The first and last columns (pixel indices along the major axis) a line
// from major coordinate p0 to q0 draws: those whose diamond it leaves
// after its start and before or at its end. False when none.
bool MajorSpan(float p0, float p1, float q0, float slope, float& first, float& last) {
  const bool forward = q0 > p0;
  int startColumn = static_cast<int>(std::floor(p0));
  int endColumn = static_cast<int>(std::floor(q0));
  if (forward) {
    if (!(DiamondExit(startColumn, p0, p1, slope, true) > p0)) ++startColumn;
    if (!(DiamondExit(endColumn, p0, p1, slope, true) <= q0)) --endColumn;
    if (endColumn < startColumn) return false;
    first = static_cast<float>(startColumn);
    last = static_cast<float>(endColumn);
  } else {
    if (!(DiamondExit(startColumn, p0, p1, slope, false) < p0)) --startColumn;
    if (!(DiamondExit(endColumn, p0, p1, slope, false) >= q0)) ++endColumn;
    if (startColumn < endColumn) return false;
    first = static_cast<float>(endColumn);
    last = static_cast<float>(startColumn);
  }
  return true;
}

// The part of the segment a-b inside the near plane and a band around the
// other sides of the clip volume kGuardBand times its size: what is cut
// off lies far outside the picture, and what is kept has window
// coordinates small enough to count pixels in ints. False when nothing is left.
constexpr float kGuardBand = 4;

bool ClipToGuardBand(const BatchVertex& a, const BatchVertex& b, BatchVertex& start, BatchVertex& end) {
  // Each plane as distance = dot(plane, clip), kept where >= 0.
  const float planes[5][4] = {{0, 0, 1, 1},           // near: z >= -w
                              {1, 0, 0, kGuardBand},  {-1, 0, 0, kGuardBand},
                              {0, 1, 0, kGuardBand},  {0, -1, 0, kGuardBand}};
  float from = 0, to = 1;
  for (const float* plane : planes) {
    float da = 0, db = 0;
    for (int i = 0; i < 4; ++i) {
      da += plane[i] * a.clip[i];
      db += plane[i] * b.clip[i];
    }
    if (da < 0 && db < 0) return false;
    if (da < 0) from = std::max(from, da / (da - db));
    if (db < 0) to = std::min(to, da / (da - db));
  }
  if (from > to) return false;
  start = from > 0 ? Between(a, b, from) : a;
  end = to < 1 ? Between(a, b, to) : b;
  return start.clip[3] > 0 && end.clip[3] > 0;
}

}  // namespace

void BatchWideLine(const BatchVertex& a, const BatchVertex& b, float width, const int viewport[4]) {
  if (viewport[2] <= 0 || viewport[3] <= 0) return;
  BatchVertex start, end;
  if (!ClipToGuardBand(a, b, start, end)) return;

  const WindowPoint p = ToWindow(start, viewport), q = ToWindow(end, viewport);
  const bool acrossMore = std::fabs(q.x - p.x) >= std::fabs(q.y - p.y);
  // In (major, minor) axes: x and y for lines more across than up.
  const float p0 = acrossMore ? p.x : p.y, p1 = acrossMore ? p.y : p.x;
  const float q0 = acrossMore ? q.x : q.y, q1 = acrossMore ? q.y : q.x;
  if (p0 == q0) return;
  const float slope = (q1 - p1) / (q0 - p0);
  float first = 0, last = 0;
  if (!MajorSpan(p0, p1, q0, slope, first, last)) return;
  // The ends cut across the major axis at the span's pixel edges, so the
  // span's pixel centres and no others are covered.
  const bool forward = q0 > p0;
  const float from = forward ? first : last + 1, to = forward ? last + 1 : first;
  const float half = width / 2;
  auto corner = [&](const BatchVertex& v, float major, float side) {
    const float minor = p1 + slope * (major - p0) + side;
    return AtWindowPoint(v, acrossMore ? WindowPoint{major, minor} : WindowPoint{minor, major}, viewport);
  };
  // The corners keep their own end's depth and w, which the cut moves by
  // at most a pixel.
  const BatchVertex a0 = corner(start, from, -half), a1 = corner(start, from, half);
  const BatchVertex b0 = corner(end, to, -half), b1 = corner(end, to, half);
  const BatchIndex i0 = BatchAddVertex(a0), i1 = BatchAddVertex(b0), i2 = BatchAddVertex(b1), i3 = BatchAddVertex(a1);
  BatchTriangle(i0, i1, i2);
  BatchTriangle(i0, i2, i3);
}

void BatchSquarePoint(const BatchVertex& point, float size, const int viewport[4]) {
  if (viewport[2] <= 0 || viewport[3] <= 0) return;
  const float w = point.clip[3];
  for (int axis = 0; axis < 3; ++axis)
    if (!(point.clip[axis] >= -w && point.clip[axis] <= w)) return;
  const WindowPoint p = Snapped(ToWindow(point, viewport));
  const bool odd = static_cast<int>(size) % 2 == 1;
  const WindowPoint centre = odd ? WindowPoint{std::floor(p.x) + 0.5f, std::floor(p.y) + 0.5f}
                                 : WindowPoint{std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
  const float half = size / 2;
  BatchIndex corners[4];
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k)
    corners[k] = BatchAddVertex(
        AtWindowPoint(point, {centre.x + signs[k][0] * half, centre.y + signs[k][1] * half}, viewport));
  BatchTriangle(corners[0], corners[1], corners[2]);
  BatchTriangle(corners[0], corners[2], corners[3]);
}

}  // namespace draw
