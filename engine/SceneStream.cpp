/*
 * Decodes integers, floats, bytes and counts from a block of memory that it does not copy, so the
 * block must outlive the reading. Every value passes through Take, which checks the remaining
 * length and advances the offset. Failure is sticky: later reads give 0, so a caller can read a
 * whole scene and test once at the end. BeginRecord has to come before a record's reads, because
 * Fail copies the current kind and index into the failure text.
 */
#include "engine/SceneStream.h"

#include <cstdint>
#include <cstring>

SceneStream::SceneStream(const void* data, size_t length)
    : bytes(static_cast<const unsigned char*>(data)), size(data ? length : 0) {}

// The next n bytes, or null (and a failed stream) when fewer are left.
const unsigned char* SceneStream::Take(size_t n) {
  // The offset never passes the size, so this subtraction cannot wrap, while offset + n could.
  if (failed || size - offset < n) {
    Fail(offset, "the file ends before this value");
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
  // Assembles the word lowest byte first, whatever the processor's own byte order or alignment
  // rules.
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
  size_t at = offset;
  int count = ReadInt();
  if (failed) return 0;
  size_t left = size - offset;
  if (count < 0) {
    Fail(at, "a negative count");
    return 0;
  }
  // Dividing avoids an overflowing product. With 100 bytes left and 12 per item, 8 passes and 9 is
  // refused.
  if (minBytesEach > 0 && static_cast<size_t>(count) > left / minBytesEach) {
    Fail(at, "a count larger than the rest of the file can hold");
    return 0;
  }
  return count;
}

void SceneStream::Fail(size_t at, const char* reason) {
  if (failed) return;  // the first failure is the one that explains the rest
  failed = true;
  failureOffset = at;
  failureReason = reason;
  failureRecord = recordKind;
  if (recordIndex >= 0) failureRecord += " " + std::to_string(recordIndex);
}

void SceneStream::BeginRecord(const char* kind, int index) {
  recordKind = kind;
  recordIndex = index;
}

std::string SceneStream::FailureText() const {
  return failureRecord + " at byte " + std::to_string(failureOffset) + ": " + failureReason;
}
