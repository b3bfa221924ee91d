#pragma once
// Deterministic data that looks like the demo's own: JPEG pictures, a long
// timeline script, outline files of Bézier points and binary scene files.
#include <cstdint>
#include <string>
#include <vector>

struct NamedData {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<NamedData> DemoLikeFiles();

// About 10 MB of mixed data: prose, random bytes, 8-bit audio in one and two
// channels, and the starts of two executables (this program and the C++
// library it runs with), so every coding mode and the window's whole reach
// are exercised.
std::vector<NamedData> MixedFiles();

// What `gzip -9` makes of one file: the deflate stream at level 9 with the
// gzip header (holding the file name) and trailer.
size_t Gzip9Size(const std::string& name, const std::vector<uint8_t>& bytes);

// 8-bit unsigned samples of a tone mix with a little noise, interleaved for
// `channels` channels.
std::vector<uint8_t> AudioLikeSamples(size_t frames, int channels, uint32_t seed);
