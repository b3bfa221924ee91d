#pragma once
// Outline files: one closed cubic Bézier curve as N points, each an
// incoming handle, an anchor and an outgoing handle (absolute positions).
// Segment i runs from anchor i, with controls outgoing handle i and incoming
// handle (i + 1) mod N, to anchor (i + 1) mod N.
//
// File layout, little-endian: a signed 32-bit point count N, then per point
// nine 32-bit floats: in x, y, z, anchor x, y, z, out x, y, z.
#include <cstddef>
#include <vector>

struct OutlinePoint {
  float in[3];      // incoming handle
  float anchor[3];
  float out[3];     // outgoing handle
};

// Parses an outline file's bytes; false (points left empty) when the count
// is below 1 or the file is shorter than its count says.
bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlinePoint>* points);

// The file's bytes for these points (little-endian).
std::vector<unsigned char> EncodeOutline(const std::vector<OutlinePoint>& points);

// How many points a resampled outline has.
constexpr int kOutlineSamples = 300;

struct OutlineSample {
  float x, y, z;
};

// kOutlineSamples points along the curve at equal parameter steps of
// N / kOutlineSamples, starting at anchor 0. With more points than samples
// the parameter runs past each segment's end (the curve is extrapolated).
// Empty for an empty outline.
std::vector<OutlineSample> ResampleOutline(const std::vector<OutlinePoint>& points);
