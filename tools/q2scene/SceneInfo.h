#pragma once
// q2scene info: reads a scene file with the engine's own reader and says
// what is in it: the counts, the bounds of the meshes at the start of the
// animation, and each track's key count and frame range, with a warning
// where a track's frames do not run upwards from 0. A malformed file is
// named by the record and the byte offset where it goes wrong.
#include <cstddef>
#include <string>

// The description of the size bytes at bytes; false when they are not a
// scene file, with failure saying where ("mesh 0 at byte 96: ...").
bool DescribeScene(const void* bytes, size_t size, std::string* description, std::string* failure);
