#pragma once
// Takes one named member out of a RAR (1.5 to 2.x block format) archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Extracts the member `name` of `archive` into a new malloc'ed buffer owned
// by the caller (release with free). Names match ignoring letter case, with
// "\" and "/" counting as the same character. `password` may be null.
// Returns non-zero on success; on failure *buffer is null and *size 0.
// Not reentrant. What it does is written to the diagnostic log (ArchiveLog.h).
int ExtractFile(unsigned char** buffer, unsigned* size, const char* name, const char* archive,
                const char* password);

// The same for an archive held in memory.
int ExtractFileFromMemory(unsigned char** buffer, unsigned* size, const char* name, const unsigned char* archive,
                          size_t archiveSize, const char* password);

// One member as its header describes it, and whether its content checks.
struct ArchiveMember {
  std::string name;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  uint32_t crc = 0;
  unsigned method = 0;   // 0x30 stored, 0x31-0x35 compressed
  unsigned version = 0;  // version needed to unpack
  unsigned flags = 0;    // 0x04 encrypted, 0x10 continues the previous member
  bool crcOk = false;    // unpacked to exactly its size and CRC-32
};

// Walks every file block of `archive`, unpacking each member to check it.
// False when the archive cannot be opened or is not a RAR archive; the
// members read before a broken block are listed all the same.
bool ListArchive(const char* archive, std::vector<ArchiveMember>& members, bool* solid);
