/*
 * Walks the blocks of a RAR archive on disk or in memory, and hands out members unpacked and
 * checked. StartWalk checks the marker, makes the unpacker and seeks to the first block;
 * ReadFileBlock then fills Reader::header, and ProcessMember turns that header into output. Search
 * stops at one wanted name, while WalkArchive offers each file block to its callbacks. All of them
 * share the source's position, so the loops seek to nextBlock before reading on. In a solid
 * archive unwanted members are unpacked too, because the unpacker's state carries over to the next
 * one.
 */
#include "archive/ArchiveReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/ArchiveLog.h"
#include "archive/ByteSource.h"
#include "archive/Crc32.h"
#include "archive/MemberNames.h"
#include "archive/Unpack.h"

namespace {

constexpr unsigned char kRarMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr unsigned char kPrivateMarker[7] = {'D', 'o', 'v', 'r', 'e', 'l', '!'};
constexpr unsigned char kOldMarker[4] = {0x52, 0x45, 0x7E, 0x5E};

constexpr int kMainHeaderSize = 13;
constexpr int kFileHeaderSize = 32;
// The longest name kept; a longer one is cut to this many bytes.
constexpr unsigned kMaxNameSize = 259;

constexpr unsigned kMainSolid = 0x08;
constexpr unsigned kFileEncrypted = 0x04;
constexpr unsigned kLongBlock = 0x8000;
constexpr unsigned kFileBlock = 0x74;
constexpr unsigned kSubBlock = 0x77;
constexpr unsigned kEndBlock = 0x7B;
constexpr unsigned kMethodStored = 0x30;

// The first piece of a member's output buffer; it grows as the member unpacks.
constexpr size_t kInitialOutput = 1u << 20;

// Built byte by byte, lowest first, so neither the host's byte order nor alignment matters: 0x34
// 0x12 gives 0x1234.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct FileHeader {
  uint16_t headCrc = 0;
  unsigned type = 0;
  unsigned flags = 0;
  unsigned headSize = 0;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  uint32_t fileCrc = 0;
  unsigned version = 0;
  unsigned method = 0;
  unsigned nameSize = 0;
  char name[kMaxNameSize + 1] = {0};
  // Offsets from the start of the archive. The member's data begins at blockStart + headSize, and
  // nextBlock is where the walk goes on.
  uint64_t blockStart = 0;
  uint64_t nextBlock = 0;
};

// What the walk finds next: a file block, a sub-block, the end of the
// archive (nothing more, or an end-of-archive block), or a broken block.
enum class Block { kFile, kSubBlock, kEnd, kNone };

// The first piece of a member's output buffer, which grows as the member
// unpacks. A stored member takes its size at once, but never more than the
// archive still holds: a damaged header may claim gigabytes.
size_t InitialOutput(const FileHeader& h, const ByteSource& source) {
  // The packed methods start with a fixed piece, whatever size the header claims.
  if (h.method != kMethodStored) return kInitialOutput;
  uint64_t left = source.Size() > source.Tell() ? source.Size() - source.Tell() : 0;
  return static_cast<size_t>(std::min<uint64_t>({h.unpackedSize, h.packedSize, left}));
}

// The reader's state for one call: the open archive, the current header,
// the solid flag, the password and the unpacker with its window.
struct Reader {
  ByteSource* source = nullptr;
  Crc32Table crc;
  bool solid = false;
  unsigned mainHeaderSize = 0;
  FileHeader header;
  char password[256] = {0};
  std::unique_ptr<Unpacker> unpacker;
};

void ClearPassword(char* password, size_t size) {
  // Writes through volatile must be carried out; plain ones could be dropped, as the buffer is not
  // read again.
  volatile char* p = password;
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Read may deliver less than asked, so it is repeated until n bytes are there or it returns 0. A
// result below n means the source ended or failed.
size_t ReadFully(ByteSource& source, void* destination, size_t n) {
  size_t done = 0;
  while (done < n) {
    size_t got = source.Read(static_cast<unsigned char*>(destination) + done, n - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool ReadMarker(Reader& r) {
  unsigned char marker[7];
  if (ReadFully(*r.source, marker, 7) < 7) return false;
  if (std::memcmp(marker, kRarMarker, 7) == 0 || std::memcmp(marker, kPrivateMarker, 7) == 0) {
    unsigned char main[kMainHeaderSize];
    if (ReadFully(*r.source, main, kMainHeaderSize) < kMainHeaderSize) return false;
    // Decides for the whole walk whether members that are not wanted must still be unpacked.
    r.solid = (Get16(main + 3) & kMainSolid) != 0;
    r.mainHeaderSize = Get16(main + 5);
    return true;
  }
  if (std::memcmp(marker, kOldMarker, 4) == 0) {
    ArchiveLog(kLogOldFormat, "Attention: format as OLD detected! Can't handel archive!");
    return false;
  }
  ArchiveLog(kLogUnknownType, "%s%s%s%s", "unknown archive type (only plain RAR ", "supported (normal and solid ",
             "archives), SFX and Volumes ", "are NOT supported!)");
  return false;
}

// Finds the next file block or sub-block, skipping other blocks. A block
// that runs past the end of the archive, or whose name runs past its
// header, ends the walk as broken.
Block ReadFileBlock(Reader& r) {
  ByteSource& source = *r.source;
  for (;;) {
    uint64_t start = source.Tell();
    unsigned char raw[kFileHeaderSize];
    size_t got = ReadFully(source, raw, kFileHeaderSize);
    if (got < static_cast<size_t>(kFileHeaderSize)) {
      // An end block can be shorter than the 32 bytes asked for. It counts as the end only if it
      // closes the archive exactly: at 1000 with a header size of 7, the archive must be 1007
      // bytes long.
      bool endBlock = got >= 7 && raw[2] == kEndBlock && start + Get16(raw + 5) == source.Size();
      return got == 0 || endBlock ? Block::kEnd : Block::kNone;
    }
    unsigned type = raw[2];
    unsigned flags = Get16(raw + 3);
    unsigned headSize = Get16(raw + 5);
    if (headSize < 7) return Block::kNone;
    // With the long-block flag, the packed size at offset 7 counts as well: a block at 20 with a
    // 45-byte header and 1000 packed bytes is followed by one at 1065.
    uint64_t next = start + headSize + ((flags & kLongBlock) ? Get32(raw + 7) : 0);
    // Each step must move forward and stay inside the archive, which also makes sure that the loop
    // ends.
    if (next <= start || next > source.Size()) return Block::kNone;

    if (type == kSubBlock) {
      if (!source.Seek(start)) return Block::kNone;
      return Block::kSubBlock;
    }
    if (type != kFileBlock) {
      if (!source.Seek(next)) return Block::kNone;
      continue;
    }

    unsigned nameSize = Get16(raw + 26);
    // The size test comes first because the subtraction is unsigned: a header size of 20 would
    // wrap round to a huge limit for the name.
    if (headSize < static_cast<unsigned>(kFileHeaderSize) || nameSize > headSize - kFileHeaderSize) return Block::kNone;
    FileHeader& h = r.header;
    h.headCrc = Get16(raw);
    h.type = type;
    h.flags = flags;
    h.headSize = headSize;
    h.packedSize = Get32(raw + 7);
    h.unpackedSize = Get32(raw + 11);
    h.fileCrc = Get32(raw + 16);
    h.version = raw[24];
    h.method = raw[25];
    h.nameSize = nameSize;
    h.blockStart = start;
    h.nextBlock = next;
    unsigned readSize = std::min(nameSize, kMaxNameSize);
    if (ReadFully(source, h.name, readSize) < readSize) return Block::kNone;
    h.name[readSize] = 0;
    // The checksum covers the header behind its own two bytes and then the name; its low 16 bits
    // are compared. A mismatch is only logged, and the block is still returned.
    uint32_t crc = Crc32(r.crc, raw + 2, kFileHeaderSize - 2);
    crc = Crc32(r.crc, h.name, readSize, crc);
    if ((crc & 0xFFFF) != h.headCrc) ArchiveLog(kLogHeaderBroken, "file header broken");
    return Block::kFile;
  }
}

// Reads or unpacks the current member (its output kept when `output` is
// given, and then checked). Every failure is logged once.
bool ProcessMember(Reader& r, OutputBuffer* output) {
  const FileHeader& h = r.header;
  if (h.version < 13 || h.version > 20) {
    ArchiveLog(kLogUnknownMethod, "unknown compression method");
    return false;
  }
  if (r.password[0] && (h.flags & kFileEncrypted) && h.version < 20) {
    ArchiveLog(kLogOldCrypt, "Old Crypt() not supported!");
    return false;
  }
  if (!r.source->Seek(h.blockStart + h.headSize)) return false;

  if (h.method == kMethodStored) {
    // Stored data does not pass through the unpacker, so without an output there is no state to
    // leave behind.
    if (!output) return true;
    // If the packed size is the smaller one, the size test at the end refuses the member.
    size_t n = std::min(h.unpackedSize, h.packedSize);
    unsigned char chunk[16384];
    while (n > 0) {
      size_t piece = std::min(n, sizeof chunk);
      if (ReadFully(*r.source, chunk, piece) < piece) {
        ArchiveLog(kLogStoredReadError, "Read error of stored file!");
        return false;
      }
      if (!output->Append(chunk, piece)) {
        ArchiveLog(kLogOutputMemory, "can't allocate memory for the file decompression");
        return false;
      }
      n -= piece;
    }
  } else {
    switch (r.unpacker->Unpack(*r.source, h.flags, h.packedSize, h.unpackedSize, output)) {
      case UnpackResult::kOk:
        break;
      case UnpackResult::kOverrun:
        return false;
      case UnpackResult::kOutOfMemory:
        ArchiveLog(kLogOutputMemory, "can't allocate memory for the file decompression");
        return false;
      case UnpackResult::kCorrupt:
        // Only the member asked for is checked; another one just stops.
        if (output) ArchiveLog(kLogCrcError, "CRC32 error - file couldn't be decompressed correctly!");
        return false;
    }
  }

  // A clean return from the unpacker is not enough: both the length and the checksum must match
  // the header. Without an output there is nothing to compare.
  if (output && (output->size != h.unpackedSize || Crc32(r.crc, output->data, output->size) != h.fileCrc)) {
    ArchiveLog(kLogCrcError, "CRC32 error - file couldn't be decompressed correctly!");
    return false;
  }
  return true;
}

// Opens the walk: marker, main header, window. Logs its failures.
bool StartWalk(Reader& r) {
  if (!ReadMarker(r)) {
    ArchiveLog(kLogNotRar, "Not a RAR file");
    return false;
  }
  r.unpacker = std::make_unique<Unpacker>();
  if (!r.unpacker->Allocate()) {
    ArchiveLog(kLogWindowMemory, "Can't allocate memory for decompression!");
    return false;
  }
  // The first block lies behind the 7-byte marker and the main header, whose size is taken as at
  // least 13: a stated 13 leads to offset 20, a stated 20 to offset 27.
  uint64_t behindMain = 7 + static_cast<uint64_t>(std::max<unsigned>(r.mainHeaderSize, kMainHeaderSize));
  return r.source->Seek(behindMain);
}

// The first member whose name matches wins. If it fails, the search ends there and no later member
// of the same name is tried.
bool Search(Reader& r, const char* wanted, OutputBuffer& output) {
  if (!StartWalk(r)) return false;
  for (;;) {
    Block block = ReadFileBlock(r);
    if (block == Block::kNone || block == Block::kEnd) {
      ArchiveLog(kLogNoNextName, "Couldn't read next filename from archive (I/O error).");
      return false;
    }
    if (block == Block::kSubBlock) {
      ArchiveLog(kLogSubHeader, "Sorry, sub-headers not supported.");
      return false;
    }
    bool found = MemberNamesEqual(wanted, r.header.name);
    if (found) {
      if (!output.Start(r.header.unpackedSize, InitialOutput(r.header, *r.source))) {
        ArchiveLog(kLogOutputMemory, "can't allocate memory for the file decompression");
        return false;
      }
    }
    // In a solid archive the members before the wanted one are unpacked for
    // the state they leave; one that fails is not checked, and a later
    // member that starts afresh still extracts.
    if ((r.solid || found) && !ProcessMember(r, found ? &output : nullptr) && found) return false;
    // ProcessMember may have stopped anywhere in the data or not have run at all, so the position
    // is set afresh.
    if (!r.source->Seek(r.header.nextBlock)) return false;
    if (found) return true;
  }
}

int Extract(unsigned char** buffer, unsigned* size, const char* name, ByteSource* source, const char* archiveName,
            const char* password, bool opened) {
  StartArchiveLog();
  Reader r;
  if (password) {
    // Copies at most 255 characters; the array starts zeroed, so its last byte stays the
    // terminator.
    std::strncpy(r.password, password, sizeof r.password - 1);
  }
  *buffer = nullptr;
  *size = 0;
  ArchiveLog(kLogReading, "Extracting file '%s' from archive '%s'.", name, archiveName);

  OutputBuffer output;
  bool ok = false;
  if (!opened) {
    // The source is not touched when it did not open, and the call ends through the same cleanup
    // as a failed search.
    ArchiveLog(kLogOpenError, "Error opening file.");
  } else {
    r.source = source;
    ok = Search(r, name, output);
  }
  // Reached on success and on failure alike, before the function can return.
  ClearPassword(r.password, sizeof r.password);
  r.unpacker.reset();

  if (ok) {
    *size = static_cast<unsigned>(output.size);
    *buffer = output.Release();
    ArchiveLog(kLogResult, "Extracted %u Bytes.", *size);
    return 1;
  }
  // On failure the partial output is freed here and the caller keeps null and 0; on success
  // Release has passed the buffer to the caller.
  output.Free();
  ArchiveLog(kLogResult, "Couldn't extract file '%s'.", name);
  return 0;
}

}  // namespace

int ExtractFile(unsigned char** buffer, unsigned* size, const char* name, const char* archive, const char* password) {
  FileSource source(archive);
  int result = Extract(buffer, size, name, &source, archive, password, source.IsOpen());
  source.Close();
  return result;
}

int ExtractFileFromMemory(unsigned char** buffer, unsigned* size, const char* name, const unsigned char* archive,
                          size_t archiveSize, const char* password) {
  MemorySource source(archive, archiveSize);
  return Extract(buffer, size, name, &source, "(memory)", password, true);
}

ArchiveWalk WalkArchive(const char* archive, const MemberFilter& wants, const MemberVisitor& take, bool* solid) {
  StartArchiveLog();
  FileSource source(archive);
  if (!source.IsOpen()) {
    ArchiveLog(kLogOpenError, "Error opening file.");
    return ArchiveWalk::kUnreadable;
  }
  Reader r;
  r.source = &source;
  if (!StartWalk(r)) return ArchiveWalk::kUnreadable;
  if (solid) *solid = r.solid;
  Block block;
  // The solid flag has been handed out before the first member, so the callbacks can already use
  // it.
  while ((block = ReadFileBlock(r)) == Block::kFile) {
    const FileHeader& h = r.header;
    ArchiveMember member;
    member.name = h.name;
    member.packedSize = h.packedSize;
    member.unpackedSize = h.unpackedSize;
    member.crc = h.fileCrc;
    member.method = h.method;
    member.version = h.version;
    member.flags = h.flags;
    if (wants(member)) {
      OutputBuffer output;
      // ProcessMember runs only if the buffer could be started. Either failure still reaches take,
      // with crcOk false and no data.
      member.crcOk = output.Start(h.unpackedSize, InitialOutput(h, source)) && ProcessMember(r, &output);
      if (member.crcOk) {
        take(member, output.data, output.size);
      } else {
        take(member, nullptr, 0);
      }
      // The data passed to take ends here, so a visitor that needs it longer must copy it.
      output.Free();
    } else if (r.solid) {
      // Unpacked for the state it leaves the next member.
      ProcessMember(r, nullptr);
    }
    if (!source.Seek(h.nextBlock)) return ArchiveWalk::kBroken;
  }
  // Only reaching the end counts as whole; a sub-block stops the walk as broken, like a damaged
  // block.
  return block == Block::kEnd ? ArchiveWalk::kWhole : ArchiveWalk::kBroken;
}

// Its filter accepts every member, so each one is unpacked and its crcOk is a real result. A walk
// that breaks off still returns true, with the members found up to there.
bool ListArchive(const char* archive, std::vector<ArchiveMember>& members, bool* solid) {
  members.clear();
  ArchiveWalk walk = WalkArchive(
      archive, [](const ArchiveMember&) { return true; },
      [&](const ArchiveMember& member, const unsigned char*, size_t) { members.push_back(member); }, solid);
  return walk != ArchiveWalk::kUnreadable;
}
