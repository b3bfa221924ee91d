#include "engine/SceneStream.h"

#include <cstdint>
#include <cstring>

SceneStream::SceneStream(const void* data, size_t length)
    : bytes(static_cast<const unsigned char*>(data)), size(data ? length : 0) {}

// The next n bytes, or null (and a failed stream) when fewer are left.
const unsigned char* SceneStream::Take(size_t n) {
  if (failed || size - offset < n) {
    failed = true;
    offset = size;
    return nullptr;
  }
  const unsigned char* p = bytes + offset;
  offset += n;
  return p;
}

unsigned SceneStream::TakeWord() {
  const unsigned char* p = Take(4);
  if (!p) return 0;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int SceneStream::ReadInt(int* out) {
  uint32_t word = TakeWord();
  int32_t value;
  std::memcpy(&value, &word, sizeof value);
  if (out) *out = value;
  return value;
}

float SceneStream::ReadFloat(float* out) {
  uint32_t word = TakeWord();
  float value;
  std::memcpy(&value, &word, sizeof value);
  if (out) *out = value;
  return value;
}

char SceneStream::ReadByte(char* out) {
  const unsigned char* p = Take(1);
  char value = p ? static_cast<char>(*p) : 0;
  if (out) *out = value;
  return value;
}

int SceneStream::ReadCount(size_t minBytesEach) {
  int count = ReadInt();
  if (failed) return 0;
  size_t left = size - offset;
  if (count < 0 || (minBytesEach > 0 && static_cast<size_t>(count) > left / minBytesEach)) {
    failed = true;
    return 0;
  }
  return count;
}
