#pragma once
// Takes one named member out of a RAR (1.5 to 2.x block format) archive, or
// walks all of its members.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Extracts the member `name` of `archive` into a new malloc'ed buffer owned
// by the caller (release with free). Names match as MemberNamesEqual says
// (any letter case, "\" and "/" alike). `password` may be null.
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

// How a walk over all members ended: at the end of the archive, at a broken
// or unsupported block (the members before it were visited), or at once
// because the archive cannot be opened or is not a RAR archive.
enum class ArchiveWalk { kWhole, kBroken, kUnreadable };

// Says whether a member's content is wanted.
using MemberFilter = std::function<bool(const ArchiveMember& member)>;
// Receives a wanted member with its content: `content` holds `size` bytes
// when member.crcOk, else it is null and size 0. Valid during the call only.
using MemberVisitor = std::function<void(const ArchiveMember& member, const unsigned char* content, size_t size)>;

// Walks every file block of `archive` in order. Each member that `wants`
// chooses is unpacked, checked and handed to `take`; in a solid archive the
// others are unpacked too (without their output), for the state they leave.
// *solid (when given) tells whether the archive is solid.
ArchiveWalk WalkArchive(const char* archive, const MemberFilter& wants, const MemberVisitor& take, bool* solid);
