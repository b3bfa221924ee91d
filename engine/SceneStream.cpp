#include "engine/SceneStream.h"

#include <cstdint>
#include <cstring>

namespace {
const unsigned char* streamBytes = nullptr;
size_t streamSize = 0;
size_t streamOffset = 0;
bool streamFailed = false;

// The next n bytes, or null (and a failed stream) when fewer are left.
const unsigned char* Take(size_t n) {
  if (streamFailed || streamSize - streamOffset < n) {
    streamFailed = true;
    streamOffset = streamSize;
    return nullptr;
  }
  const unsigned char* p = streamBytes + streamOffset;
  streamOffset += n;
  return p;
}

uint32_t TakeWord() {
  const unsigned char* p = Take(4);
  if (!p) return 0;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

void SetSceneStream(const void* bytes, size_t size) {
  streamBytes = static_cast<const unsigned char*>(bytes);
  streamSize = bytes ? size : 0;
  streamOffset = 0;
  streamFailed = false;
}

int ReadInt(int* out) {
  uint32_t word = TakeWord();
  int32_t value;
  std::memcpy(&value, &word, sizeof value);
  if (out) *out = value;
  return value;
}

float ReadFloat(float* out) {
  uint32_t word = TakeWord();
  float value;
  std::memcpy(&value, &word, sizeof value);
  if (out) *out = value;
  return value;
}

char ReadByte(char* out) {
  const unsigned char* p = Take(1);
  char value = p ? static_cast<char>(*p) : 0;
  if (out) *out = value;
  return value;
}

int ReadCount(size_t minBytesEach) {
  int count = ReadInt();
  if (streamFailed) return 0;
  size_t left = streamSize - streamOffset;
  if (count < 0 || (minBytesEach > 0 && static_cast<size_t>(count) > left / minBytesEach)) {
    streamFailed = true;
    return 0;
  }
  return count;
}

void FailSceneStream() { streamFailed = true; }

bool SceneStreamFailed() { return streamFailed; }

size_t SceneStreamOffset() { return streamOffset; }
