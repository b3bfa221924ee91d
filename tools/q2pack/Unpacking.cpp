/*
 * Drives WalkArchive with callbacks and turns what it delivers into files or test results. For
 * unpacking, one callback chooses members and the other checks the name, then the CRC, and only
 * then writes below the target folder. Both share the counters and the record of used selections,
 * which are judged after the walk. Testing runs the same walk, takes every member and only counts.
 */
#include "Unpacking.h"

#include <cstdarg>

#include "SafeNames.h"
#include "archive/ArchiveReader.h"
#include "archive/MemberNames.h"
#include "platform/Files.h"

namespace {

constexpr unsigned kEncryptedFlag = 0x04;
// A member whose dictionary bits are all set is a folder.
constexpr unsigned kDictionaryBits = 0xE0;

// A null stream makes this a no-op, which is what lets callers pass null for either output.
void Say(std::FILE* stream, const char* format, ...) {
  if (!stream) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stream, format, arguments);
  va_end(arguments);
}

// All three bits must be set: flags 0xE4 mean a folder, 0xC0 a file.
bool IsFolder(const ArchiveMember& member) { return (member.flags & kDictionaryBits) == kDictionaryBits; }

// Call it only for a member whose crcOk is false; it picks the reason and does not test the
// content itself.
std::string CheckFailure(const ArchiveMember& member) {
  if (member.flags & kEncryptedFlag) return "encrypted, which q2pack cannot unpack";
  return "its content does not unpack to its size and CRC-32";
}

std::string Join(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path;
}

// The broken walk, the unreadable archive: said once, on err.
bool ReportWalk(ArchiveWalk walk, const std::string& archive, unsigned members, std::FILE* err) {
  // A whole walk prints nothing; it alone gives true.
  if (walk == ArchiveWalk::kUnreadable)
    Say(err, "q2pack: cannot read %s: not a RAR 1.5-2.x archive, or it cannot be opened\n", archive.c_str());
  if (walk == ArchiveWalk::kBroken)
    Say(err, "q2pack: %s breaks off after %u member%s: a damaged or unsupported block\n", archive.c_str(),
        members, members == 1 ? "" : "s");
  return walk == ArchiveWalk::kWhole;
}

}  // namespace

bool UnpackArchive(const std::string& archive, const UnpackOptions& options, std::FILE* out, std::FILE* err,
                   UnpackCounts* counts) {
  UnpackCounts local;
  UnpackCounts& n = counts ? *counts : local;
  // Reset before anything can fail, so the caller reads zeros, not old counts, when the folder
  // cannot be made.
  n = UnpackCounts{};
  std::string error;
  if (!MakeWritableFolder(options.folder, &error)) {
    Say(err, "q2pack: %s\n", error.c_str());
    return false;
  }
  std::vector<bool> used(options.selection.size(), false);
  unsigned seen = 0;

  // Counts each member it is asked about, chosen or not, so a message about a broken archive tells
  // how far the walk came.
  auto wants = [&](const ArchiveMember& member) {
    ++seen;
    if (options.selection.empty()) return true;
    bool chosen = false;
    // Goes on after a match so that every selection fitting this member is marked used. With
    // "a.jpg" and "*.jpg", stopping at the first would report the second as matching nothing.
    for (size_t i = 0; i < options.selection.size(); ++i) {
      const char* item = options.selection[i].c_str();
      if (MemberNamesEqual(item, member.name.c_str()) || MemberNameMatches(item, member.name.c_str())) {
        used[i] = true;
        chosen = true;
      }
    }
    return chosen;
  };

  auto take = [&](const ArchiveMember& member, const unsigned char* content, size_t size) {
    const char* name = member.name.c_str();
    MemberPath path = SafeMemberPath(member.name);
    // The name is judged before the content, so a member failing both is reported for its name.
    if (!path.refusal.empty()) {
      Say(err, "q2pack: not written: %s: %s\n", name, path.refusal.c_str());
      ++n.notWritten;
      return;
    }
    if (!member.crcOk) {
      Say(err, "q2pack: not written: %s: %s\n", name, CheckFailure(member).c_str());
      ++n.notWritten;
      return;
    }
    std::string where = Join(path.parts);
    if (path.droppedPrefix) Say(err, "q2pack: %s: drive letter or leading separator dropped\n", name);
    WriteBelowResult result = IsFolder(member)
                                  ? MakeFoldersBelow(options.folder, path.parts, &error)
                                  : WriteFileBelow(options.folder, path.parts, content, size, options.overwrite, &error);
    // Only a written member returns from inside the switch; the other results fall out to the
    // shared count below it, so each taken member is counted exactly once.
    switch (result) {
      case WriteBelowResult::kWritten:
        Say(out, "%s\n", where.c_str());
        ++n.written;
        n.bytes += size;
        return;
      case WriteBelowResult::kKept:
        Say(err, "q2pack: not written: %s: %s (--overwrite replaces it)\n", name, error.c_str());
        break;
      case WriteBelowResult::kLinkInTheWay:
      case WriteBelowResult::kFailed:
        Say(err, "q2pack: not written: %s: %s\n", name, error.c_str());
        break;
    }
    ++n.notWritten;
  };

  ArchiveWalk walk = WalkArchive(archive.c_str(), wants, take, nullptr);
  bool ok = ReportWalk(walk, archive, seen, err);
  // A selection without a match proves nothing when the walk did not reach the end, so those
  // messages and the summary are left out. The counts keep what was written until then.
  if (!ok) return false;
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) {
      Say(err, "q2pack: no member of %s matches \"%s\"\n", archive.c_str(), options.selection[i].c_str());
      ok = false;
    }
  }
  Say(out, "%s: %u member%s written to %s, %llu bytes\n", archive.c_str(), n.written, n.written == 1 ? "" : "s",
      options.folder.c_str(), static_cast<unsigned long long>(n.bytes));
  if (n.notWritten) {
    Say(err, "q2pack: %u member%s not written\n", n.notWritten, n.notWritten == 1 ? "" : "s");
    ok = false;
  }
  return ok;
}

bool TestArchive(const std::string& archive, std::FILE* out, std::FILE* err) {
  unsigned members = 0;
  unsigned failed = 0;
  uint64_t bytes = 0;
  auto take = [&](const ArchiveMember& member, const unsigned char*, size_t size) {
    ++members;
    bytes += size;
    if (member.crcOk) {
      Say(out, "ok      %10u  %s\n", member.unpackedSize, member.name.c_str());
    } else {
      ++failed;
      Say(out, "FAILED  %10u  %s: %s\n", member.unpackedSize, member.name.c_str(), CheckFailure(member).c_str());
    }
  };
  ArchiveWalk walk = WalkArchive(archive.c_str(), [](const ArchiveMember&) { return true; }, take, nullptr);
  bool whole = ReportWalk(walk, archive, members, err);
  // An unreadable archive gets no summary. One that breaks off still gets a summary of the members
  // reached, but the result is false even if those all passed.
  if (walk == ArchiveWalk::kUnreadable) return false;
  if (failed) {
    Say(out, "%s: %u of %u member%s FAILED the check\n", archive.c_str(), failed, members, members == 1 ? "" : "s");
  } else {
    Say(out, "%s: all %u member%s ok, %llu bytes\n", archive.c_str(), members, members == 1 ? "" : "s",
        static_cast<unsigned long long>(bytes));
  }
  return whole && failed == 0;
}
