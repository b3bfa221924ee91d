#pragma once
// A read cursor through which scene objects consume one scene file, value by
// value, front to back. Each scene being read has its own SceneStream, so two
// files can be read at the same time. Values are little-endian and may sit at
// any byte address. The stream knows where the file ends: a read past the end
// yields 0 and marks the stream as failed, and so does a count that the bytes
// left cannot hold, so a corrupt file never makes the reader run off its
// buffer or allocate by a count it cannot back. The stream does not own the
// bytes; they must outlive it.
#include <cstddef>

class SceneStream {
 public:
  // Reads the size bytes at bytes (none when bytes is null).
  SceneStream(const void* bytes, size_t size);

  // The int32, float32 or byte at the cursor, also stored through out when
  // it is not null; advances by 4, 4 or 1. Past the end: 0, and the stream
  // fails.
  int ReadInt(int* out = nullptr);
  float ReadFloat(float* out = nullptr);
  char ReadByte(char* out = nullptr);

  // An int32 count of items that each take at least minBytesEach further
  // bytes of the stream. A negative count or one the remaining bytes cannot
  // hold fails the stream and yields 0.
  int ReadCount(size_t minBytesEach);

  // Marks the stream as failed (the data read so far is not a scene).
  void Fail() { failed = true; }
  // True once a read ran past the end or the data was found inconsistent.
  bool Failed() const { return failed; }
  // Bytes consumed so far.
  size_t Offset() const { return offset; }

 private:
  const unsigned char* Take(size_t n);
  unsigned TakeWord();

  const unsigned char* bytes;
  size_t size;
  size_t offset = 0;
  bool failed = false;
};
