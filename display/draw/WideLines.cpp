/*
 * Turns a line segment into a screen-space parallelogram of two triangles for the batch.
 * BatchWideLine clips both ends in clip space, maps them to pixels with ToWindow, shifts them by
 * half the width and takes the four corners back to clip space with AtWindowPoint, so the batch
 * receives ordinary clip-space vertices. An empty viewport or a segment wholly before the near
 * plane adds nothing.
 */
#include "display/draw/WideLines.h"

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

WindowPoint ToWindow(const BatchVertex& v, const int viewport[4]) {
  const float w = v.clip[3];
  return {(v.clip[0] / w * 0.5f + 0.5f) * static_cast<float>(viewport[2]) + static_cast<float>(viewport[0]),
          (v.clip[1] / w * 0.5f + 0.5f) * static_cast<float>(viewport[3]) + static_cast<float>(viewport[1])};
}

// v moved to the window point p, its depth and w kept.
BatchVertex AtWindowPoint(const BatchVertex& v, WindowPoint p, const int viewport[4]) {
  BatchVertex moved = v;
  const float w = v.clip[3];
  // Multiplying by w undoes the division in ToWindow, so the later perspective division lands on p
  // again.
  moved.clip[0] = ((p.x - static_cast<float>(viewport[0])) / static_cast<float>(viewport[2]) * 2 - 1) * w;
  moved.clip[1] = ((p.y - static_cast<float>(viewport[1])) / static_cast<float>(viewport[3]) * 2 - 1) * w;
  return moved;
}

}  // namespace

void BatchWideLine(const BatchVertex& a, const BatchVertex& b, float width, const int viewport[4]) {
  if (viewport[2] <= 0 || viewport[3] <= 0) return;
  // Clipped to the near plane (z >= -w) before the division by w.
  const float da = a.clip[2] + a.clip[3], db = b.clip[2] + b.clip[3];
  if (da < 0 && db < 0) return;
  // z + w is 0 at the cut: da = -1 and db = 3 give t = -1 / -4 = 0.25. At most one end is negative
  // here, so the same t serves for either.
  const BatchVertex start = da < 0 ? Between(a, b, da / (da - db)) : a;
  const BatchVertex end = db < 0 ? Between(a, b, da / (da - db)) : b;
  // z + w >= 0 does not make w positive, and ToWindow divides by w.
  if (start.clip[3] <= 0 || end.clip[3] <= 0) return;

  const WindowPoint p = ToWindow(start, viewport), q = ToWindow(end, viewport);
  const float half = width / 2;
  const bool acrossMore = std::fabs(q.x - p.x) >= std::fabs(q.y - p.y);
  const WindowPoint offset = acrossMore ? WindowPoint{0, half} : WindowPoint{half, 0};
  const BatchVertex p0 = AtWindowPoint(start, {p.x - offset.x, p.y - offset.y}, viewport);
  const BatchVertex p1 = AtWindowPoint(start, {p.x + offset.x, p.y + offset.y}, viewport);
  const BatchVertex q0 = AtWindowPoint(end, {q.x - offset.x, q.y - offset.y}, viewport);
  const BatchVertex q1 = AtWindowPoint(end, {q.x + offset.x, q.y + offset.y}, viewport);
  // Both triangles share the diagonal p0 to q1.
  BatchTriangle(p0, q0, q1);
  BatchTriangle(p0, q1, p1);
}

}  // namespace draw
