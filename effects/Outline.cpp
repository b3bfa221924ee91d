#include "effects/Outline.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kCountBytes = 4;
constexpr size_t kFloatsPerPoint = 9;
constexpr size_t kPointBytes = kFloatsPerPoint * 4;

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloat(const unsigned char* p) {
  uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void WriteU32(uint32_t value, std::vector<unsigned char>* out) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>(value >> shift));
}

void WriteFloat(float value, std::vector<unsigned char>* out) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteU32(bits, out);
}

// The Bézier point at parameter t of the segment starting at point s.
OutlineSample BezierPoint(const std::vector<OutlinePoint>& points, size_t s, float t) {
  const OutlinePoint& from = points[s % points.size()];
  const OutlinePoint& to = points[(s + 1) % points.size()];
  float u = 1 - t;
  float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  float v[3];
  for (int c = 0; c < 3; ++c) v[c] = w0 * from.anchor[c] + w1 * from.out[c] + w2 * to.in[c] + w3 * to.anchor[c];
  return OutlineSample{v[0], v[1], v[2]};
}

}  // namespace

bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlinePoint>* points) {
  points->clear();
  if (!data || size < kCountBytes) return false;
  int32_t count = static_cast<int32_t>(ReadU32(data));
  if (count < 1) return false;
  // Compared by division so that a huge count cannot overflow.
  if ((size - kCountBytes) / kPointBytes < static_cast<size_t>(count)) return false;
  points->resize(static_cast<size_t>(count));
  const unsigned char* p = data + kCountBytes;
  for (OutlinePoint& point : *points) {
    float* fields[3] = {point.in, point.anchor, point.out};
    for (float* field : fields)
      for (int c = 0; c < 3; ++c, p += 4) field[c] = ReadFloat(p);
  }
  return true;
}

std::vector<unsigned char> EncodeOutline(const std::vector<OutlinePoint>& points) {
  std::vector<unsigned char> bytes;
  bytes.reserve(kCountBytes + points.size() * kPointBytes);
  WriteU32(static_cast<uint32_t>(points.size()), &bytes);
  for (const OutlinePoint& point : points) {
    const float* fields[3] = {point.in, point.anchor, point.out};
    for (const float* field : fields)
      for (int c = 0; c < 3; ++c) WriteFloat(field[c], &bytes);
  }
  return bytes;
}

std::vector<OutlineSample> ResampleOutline(const std::vector<OutlinePoint>& points) {
  std::vector<OutlineSample> samples;
  if (points.empty()) return samples;
  samples.reserve(kOutlineSamples);
  const float step = static_cast<float>(points.size()) / kOutlineSamples;
  size_t segment = 0;
  float t = 0;
  for (int i = 0; i < kOutlineSamples; ++i) {
    samples.push_back(BezierPoint(points, segment, t));
    t += step;
    if (t >= 1) {
      t -= 1;
      ++segment;
    }
  }
  return samples;
}
