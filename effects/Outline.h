#pragma once
// Outline files: one closed cubic Bézier curve of N points, little-endian:
// a 32-bit point count, then per point nine 32-bit floats — the incoming
// handle, the anchor and the outgoing handle, all absolute positions.
// Segment i runs from anchor i (outgoing handle i) to anchor i + 1 (its
// incoming handle); the last segment closes the curve.
#include <cstddef>
#include <vector>

struct OutlinePoint {
  float in[3];      // incoming handle
  float anchor[3];  // the point on the curve
  float out[3];     // outgoing handle
};

// Reads an outline file. False (points emptied) when the data is shorter
// than its count says or the count is below 1.
bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlinePoint>* points);

// The file bytes of an outline.
std::vector<unsigned char> EncodeOutline(const std::vector<OutlinePoint>& points);
