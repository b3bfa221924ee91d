#pragma once
// q2pack's whole-archive commands: unpacking members into a folder, safely
// (see SafeNames.h and WriteFileBelow), and testing every member's CRC.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct UnpackOptions {
  std::string folder = ".";             // the target folder (made when missing)
  bool overwrite = false;               // replace files that are there already
  std::vector<std::string> selection;   // member names or shell patterns; empty: every member
};

struct UnpackCounts {
  unsigned written = 0;     // members written (folders included)
  unsigned notWritten = 0;  // members refused, kept, failing their check or failing to write
  uint64_t bytes = 0;       // bytes written
};

// Unpacks the chosen members of `archive` below options.folder. Each member
// written is named on `out`; each one not written, a selection that chooses
// no member and an archive that breaks off are named on `err` (either stream
// may be null); a summary ends `out`. True when the archive was read to its
// end, every chosen member was written and every selection chose one.
bool UnpackArchive(const std::string& archive, const UnpackOptions& options, std::FILE* out, std::FILE* err,
                   UnpackCounts* counts);

// Unpacks every member of `archive` to nowhere, checking its CRC: one line
// per member and a summary on `out`, problems on `err`. True when the
// archive was read to its end and every member checks.
bool TestArchive(const std::string& archive, std::FILE* out, std::FILE* err);
