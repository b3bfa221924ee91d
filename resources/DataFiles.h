#pragma once
#include <string>

// Named data files: a loose file under data/ when there is one, otherwise
// the member of the same name in the demo's archive.

// The archive that holds the data files not present under data/.
constexpr const char* kDataArchive = "okra_rulez.rar";

// Reads the whole file into a new malloc'ed buffer owned by the caller
// (release with free); *size receives its byte count. Null when the file is
// found nowhere. A "\" in the name stands for "/"; when the exact loose name
// is missing, a name differing only in letter case is taken.
unsigned char* LoadDataFile(const char* name, int* size);

// The path of the loose file for a data name, or an empty string when no
// loose file exists (exact name first, then ignoring letter case).
std::string FindLooseDataFile(const char* name);
