#pragma once
// Builds RAR 2.0 archives: the marker, the main header, and for every member
// a file header (version 20, "\" between folders, header and content CRCs)
// with its stored or compressed data.
#include <cstdint>
#include <string>
#include <vector>

#include "Rar20Encoder.h"

struct PackOptions {
  int level = 3;           // 0: store every member; 1 fastest to 5 best
  bool solid = false;      // one stream across all members
  int audioChannels = -1;  // -1: detect; 0: never; 1-4: always with that many channels
};

struct PackEntry {
  std::string name;  // "/" or "\" between folders
  std::vector<uint8_t> data;
  uint32_t dosTime = 0;  // MS-DOS date and time
};

// The whole archive. A member that compression would not shrink is stored
// (in plain archives; a solid archive codes every non-empty member).
std::vector<uint8_t> BuildArchive(const std::vector<PackEntry>& entries, const PackOptions& options);

// The MS-DOS date and time of a Unix time (local time), as archive headers hold it.
uint32_t DosTime(int64_t unixTime);

// Appends a little-endian 16- or 32-bit value, as archive headers hold them.
void Put16(std::vector<uint8_t>& out, uint32_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);
