/*
 * Converts outlines between their file bytes and OutlinePoint values. Bytes are assembled and
 * split by shifts, so the result does not depend on the machine's byte order, and ParseOutline
 * reads the fields in the order EncodeOutline writes them; a change to one needs the same change
 * in the other.
 */
#include "effects/Outline.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kPointBytes = 9 * 4;

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloat(const unsigned char* p) {
  uint32_t bits = ReadU32(p);
  float value;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&value, &bits, 4);
  return value;
}

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutFloat(std::vector<unsigned char>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

}  // namespace

bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlinePoint>* points) {
  points->clear();
  if (!data || size < 4) return false;
  int32_t count = static_cast<int32_t>(ReadU32(data));
  // Dividing the size avoids an overflow that multiplying the count could cause: 76 bytes hold (76
  // - 4) / 36 = 2 points. Bytes beyond the counted points are ignored.
  if (count < 1 || static_cast<size_t>(count) > (size - 4) / kPointBytes) return false;
  points->resize(static_cast<size_t>(count));
  const unsigned char* p = data + 4;
  for (OutlinePoint& point : *points) {
    for (int k = 0; k < 3; ++k) point.in[k] = ReadFloat(p + 4 * k);
    for (int k = 0; k < 3; ++k) point.anchor[k] = ReadFloat(p + 12 + 4 * k);
    for (int k = 0; k < 3; ++k) point.out[k] = ReadFloat(p + 24 + 4 * k);
    p += kPointBytes;
  }
  return true;
}

std::vector<unsigned char> EncodeOutline(const std::vector<OutlinePoint>& points) {
  std::vector<unsigned char> out;
  out.reserve(4 + points.size() * kPointBytes);
  PutU32(out, static_cast<uint32_t>(points.size()));
  for (const OutlinePoint& point : points) {
    for (float v : point.in) PutFloat(out, v);
    for (float v : point.anchor) PutFloat(out, v);
    for (float v : point.out) PutFloat(out, v);
  }
  return out;
}
