#pragma once
// The read cursor through which scene objects consume a scene file, value by
// value, front to back. Values are little-endian and may sit at any byte
// address. The cursor knows where the file ends: a read past the end yields
// 0 and marks the stream as failed, and so does a count that the bytes left
// cannot hold, so a corrupt file never makes the reader run off its buffer or
// allocate by a count it cannot back.
#include <cstddef>

// Makes the size bytes at bytes the current stream and clears the failure.
void SetSceneStream(const void* bytes, size_t size);

// The int32, float32 or byte at the cursor, also stored through out when it
// is not null; advances by 4, 4 or 1. Past the end: 0, and the stream fails.
int ReadInt(int* out = nullptr);
float ReadFloat(float* out = nullptr);
char ReadByte(char* out = nullptr);

// An int32 count of items that each take at least minBytesEach further bytes
// of the stream. A negative count or one the remaining bytes cannot hold
// fails the stream and yields 0.
int ReadCount(size_t minBytesEach);

// Marks the stream as failed (the data read so far is not a scene).
void FailSceneStream();
// True once a read ran past the end or the data was found inconsistent.
bool SceneStreamFailed();
// Bytes consumed since SetSceneStream.
size_t SceneStreamOffset();
