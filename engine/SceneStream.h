#pragma once
// A read cursor through which scene objects consume one scene file, value by
// value, front to back. Each scene being read has its own SceneStream, so two
// files can be read at the same time. Values are little-endian and may sit at
// any byte address. The stream knows where the file ends: a read past the end
// yields 0 and marks the stream as failed, and so does a count that the bytes
// left cannot hold, so a corrupt file never makes the reader run off its
// buffer or allocate by a count it cannot back. The stream does not own the
// bytes; they must outlive it. The first failure is kept with the byte
// offset where the data goes wrong and the record being read, so that a
// checker can say where a file is broken.
#include <cstddef>
#include <string>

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

  // Marks the stream as failed (the data read so far is not a scene): the
  // value that starts at byte offset at is wrong for the reason given.
  void Fail(size_t at, const char* reason);
  // Names the record that the following reads belong to ("mesh", 3 gives
  // "mesh 3"; a negative index gives the kind alone), for the failure text.
  void BeginRecord(const char* kind, int index = -1);
  // True once a read ran past the end or the data was found inconsistent.
  bool Failed() const { return failed; }
  // Bytes consumed so far.
  size_t Offset() const { return offset; }
  // Where the first failure happened: the byte offset, the record and why.
  size_t FailureOffset() const { return failureOffset; }
  const std::string& FailureRecord() const { return failureRecord; }
  const char* FailureReason() const { return failureReason; }
  // "mesh 3 at byte 96: a face corner outside the mesh's vertices".
  std::string FailureText() const;

 private:
  const unsigned char* Take(size_t n);
  unsigned TakeWord();

  const unsigned char* bytes;
  size_t size;
  size_t offset = 0;
  bool failed = false;
  const char* recordKind = "scene";
  int recordIndex = -1;
  size_t failureOffset = 0;
  std::string failureRecord;
  const char* failureReason = "";
};
