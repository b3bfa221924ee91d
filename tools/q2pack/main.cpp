// q2pack: lists, tests, extracts and creates the demo's RAR 2.0 archives.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Unpacking.h"
#include "archive/ArchiveReader.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

// Goes to standard output when asked for, and to standard error behind the message when the
// command line is wrong.
const char* kUsage =
    "Usage:\n"
    "  q2pack list ARCHIVE\n"
    "  q2pack test ARCHIVE\n"
    "  q2pack extract ARCHIVE [-C DIR] [--overwrite] [NAME-OR-PATTERN...]\n"
    "  q2pack extract ARCHIVE MEMBER OUT\n"
    "  q2pack create [options] ARCHIVE FILE...\n"
    "\n"
    "list     shows every member: packed and unpacked size, method, and whether\n"
    "         its content unpacks to its CRC-32.\n"
    "test     unpacks every member without writing it and checks its CRC-32: one\n"
    "         line per member, then a summary; the status is 1 when any fails.\n"
    "extract  unpacks the members into the folder DIR (default: the current one;\n"
    "         made when missing), each at the path its name gives, with every\n"
    "         member by default or those chosen by names and shell patterns\n"
    "         (*, ?, [a-z], [!a-z]; \"*\" crosses folders: \"*.jpg\" takes every JPEG).\n"
    "         Names and patterns match as the demo reads names: in any letter\n"
    "         case, with \"/\", \"\\\" and \"_\" alike; quote patterns for the shell.\n"
    "         Members are only ever written inside DIR: a drive letter or leading\n"
    "         \"/\" is dropped, a name with a \"..\" part or a part of only dots is\n"
    "         refused, nothing is written through a symbolic link standing in DIR,\n"
    "         and a file already there is kept unless --overwrite is given. Every\n"
    "         member not written is named on standard error, and the status is 1.\n"
    "         Exactly two names and no option is the one-member form: MEMBER is\n"
    "         taken out exactly as the demo reads it and written to the file OUT,\n"
    "         or to standard output when OUT is \"-\". (To unpack two members by\n"
    "         name, add an option: \"extract -C . ARCHIVE A B\".)\n"
    "create   writes a RAR 2.0 archive of the files (folders are taken whole).\n"
    "\n"
    "Options of create:\n"
    "  -m0 ... -m5, --method=NAME  store, fastest, fast, normal (default), good, best\n"
    "  -s, --solid                 one compressed stream across all members\n"
    "  -mm, --multimedia[=MODE]    audio coding of 8-bit samples: auto (default:\n"
    "                              chosen per member when it pays), off, or the\n"
    "                              channel count 1-4 for every member; -mm0 is off,\n"
    "                              -mm1 ... -mm4 set the channels\n"
    "  -C DIR                      take the files relative to DIR\n"
    "  -h, --help                  this text\n"
    "\n"
    "Members are named by their path relative to the current folder (or to -C),\n"
    "with \"\\\" between folders.\n";

const char* kMethodNames[] = {"store", "fastest", "fast", "normal", "good", "best"};

// Returns the exit status 1 so that callers can report and leave in one statement. Status 1 means
// that the work failed, while UsageError's 2 means that the command line was not understood.
int Fail(const std::string& message) {
  std::fprintf(stderr, "q2pack: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "q2pack: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// Method bytes 0x30 to 0x35 index kMethodNames, so 0x33 gives "normal". Other values are shown in
// hexadecimal, 0x36 as "0x36", rather than read past the table.
std::string MethodName(unsigned method) {
  if (method >= 0x30 && method <= 0x35) return kMethodNames[method - 0x30];
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", method);
  return text;
}

// Prints the whole table before judging it: a member failing its check shows as BAD in its row,
// and the count of such members then decides the exit status.
int List(const char* archive) {
  std::vector<ArchiveMember> members;
  bool solid = false;
  if (!ListArchive(archive, members, &solid))
    return Fail(std::string("cannot read ") + archive + ": not a RAR 1.5-2.x archive, or it cannot be opened");
  std::printf("Archive %s%s, %zu member%s\n", archive, solid ? " (solid)" : "", members.size(),
              members.size() == 1 ? "" : "s");
  std::printf("%10s %10s %6s  %-8s %-8s %-5s %s\n", "Packed", "Unpacked", "Ratio", "Method", "CRC-32", "Check", "Name");
  int bad = 0;
  for (const ArchiveMember& m : members) {
    // An empty member counts as 100 %, which avoids dividing by zero. Otherwise 250 packed bytes
    // for 1000 unpacked ones give 25 %. The 100.0 comes first so that the arithmetic is done in
    // double.
    double ratio = m.unpackedSize ? 100.0 * m.packedSize / m.unpackedSize : 100.0;
    std::printf("%10u %10u %5.0f%%  %-8s %08x %-5s %s%s\n", m.packedSize, m.unpackedSize, ratio,
                MethodName(m.method).c_str(), m.crc, m.crcOk ? "ok" : "BAD", m.name.c_str(),
                (m.flags & 0x04) ? " (encrypted)" : "");
    if (!m.crcOk) ++bad;
  }
  if (bad) return Fail(std::to_string(bad) + " member" + (bad == 1 ? "" : "s") + " failed the check");
  return 0;
}

// The buffer that ExtractFile fills belongs to this function afterwards and is released with
// std::free once the writing is over, whether that worked or not.
int ExtractOne(const char* archive, const char* member, const char* out) {
  unsigned char* buffer = nullptr;
  unsigned size = 0;
  if (!ExtractFile(&buffer, &size, member, archive, nullptr))
    return Fail(std::string("cannot extract '") + member + "' from " + archive +
                ": the archive is missing or unreadable, the member is not in it, or its content fails its CRC");
  std::string path = out;
  bool ok;
  if (path == "-") {
    // Output is buffered, so a full disk may only show when the buffer is flushed; without the
    // flush a failed write could end with status 0.
    ok = std::fwrite(buffer, 1, size, stdout) == size && std::fflush(stdout) == 0;
  } else {
    FILE* file = std::fopen(path.c_str(), "wb");
    ok = file && std::fwrite(buffer, 1, size, file) == size;
    // Closing writes out what is still buffered, so its failure counts as a failed write. The file
    // is closed even after a short write.
    if (file && std::fclose(file) != 0) ok = false;
  }
  std::free(buffer);
  if (!ok) return Fail("cannot write " + path + ": " + std::strerror(errno));
  return 0;
}

// extract ARCHIVE [-C DIR] [--overwrite] [NAME-OR-PATTERN...], or the
// one-member form extract ARCHIVE MEMBER OUT (two names, no option).
int Extract(int argc, char** argv) {
  UnpackOptions options;
  bool anyOption = false;
  bool optionsEnded = false;  // behind "--" every argument is a name
  std::vector<std::string> operands;
  // Options and operands may come in any order. The first operand is the archive, and which form
  // of the command is meant can only be decided once all arguments are read.
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsEnded) {
      operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-C") {
      // Steps on to the option's value, so the loop does not take the folder for an operand. When
      // -C is repeated the last one holds.
      if (++i >= argc) return UsageError("-C needs a folder");
      options.folder = argv[i];
      anyOption = true;
    } else if (a == "--overwrite") {
      options.overwrite = true;
      anyOption = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option '" + a + "'");
    } else {
      operands.push_back(a);
    }
  }
  if (operands.empty()) return UsageError("extract needs an archive");
  // "--" does not count as an option here, so "extract -- A B C" still writes member B of archive
  // A to the file C.
  if (operands.size() == 3 && !anyOption) return ExtractOne(operands[0].c_str(), operands[1].c_str(), operands[2].c_str());
  // With the archive as the only operand the range is empty, and an empty selection means every
  // member.
  options.selection.assign(operands.begin() + 1, operands.end());
  return UnpackArchive(operands[0], options, stdout, stderr, nullptr) ? 0 : 1;
}

int Test(const char* archive) { return TestArchive(archive, stdout, stderr) ? 0 : 1; }

// Binary mode keeps the bytes as they are on disk, with no translation of line ends on platforms
// that do so. The data replaces whatever the vector held.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Adds a file, or every file below a folder in name order.
bool Collect(const fs::path& base, const std::string& name, std::vector<PackEntry>& entries, std::string& error) {
  // When name is an absolute path, the join yields name alone and base plays no part.
  fs::path full = base / name;
  std::error_code code;
  // A folder adds no entry of its own; only the files found below it do. An empty folder therefore
  // leaves no trace in the archive.
  if (fs::is_directory(full, code)) {
    std::vector<std::string> children;
    for (const auto& entry : fs::directory_iterator(full, code)) children.push_back(entry.path().filename().string());
    // Directory iteration has no defined order. Sorting makes the order of members depend on their
    // names alone.
    std::sort(children.begin(), children.end());
    for (const std::string& child : children)
      if (!Collect(base, (fs::path(name) / child).generic_string(), entries, error)) return false;
    return true;
  }
  PackEntry entry;
  // Anything that is neither a folder nor a regular file, such as a device or a path that does not
  // exist, ends here as unreadable. The error travels up through the recursion and stops the whole
  // collection.
  if (!fs::is_regular_file(full, code) || !ReadFile(full, entry.data)) {
    error = "cannot read " + full.string();
    return false;
  }
  // Normalizing removes "." parts and resolves inner "..", so "a/./b/../c" is stored as "a/c". The
  // loops after it strip what would make the name start at the current folder or at the root:
  // "/etc/x" becomes "etc/x".
  entry.name = fs::path(name).lexically_normal().generic_string();
  while (entry.name.rfind("./", 0) == 0) entry.name.erase(0, 2);
  while (!entry.name.empty() && entry.name[0] == '/') entry.name.erase(0, 1);
  int64_t modified = 0;
  // If the time cannot be read, the entry keeps its default dosTime and is packed all the same.
  if (FileModifiedTime(full.string(), &modified)) entry.dosTime = DosTime(modified);
  entries.push_back(std::move(entry));
  return true;
}

// Reads all input files into memory and builds the complete archive there before touching the
// disk, so an unreadable input leaves an existing archive as it was.
int Create(int argc, char** argv) {
  PackOptions options;
  std::string base = ".";
  std::vector<std::string> operands;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      // Help ends the command at once with status 0; the arguments behind it are not looked at.
      return 0;
    } else if (a.size() == 3 && a.rfind("-m", 0) == 0 && a[2] >= '0' && a[2] <= '5') {
      // The digit is the level itself. "-mm" also has three characters, but its "m" fails the
      // digit test and reaches the multimedia branch below.
      options.level = a[2] - '0';
    } else if (a.rfind("--method=", 0) == 0) {
      std::string name = a.substr(9);
      // The position in the table is the level, so "--method=fast" gives 2, the same as -m2. The
      // order of kMethodNames must therefore stay in step with the digits.
      auto it = std::find(std::begin(kMethodNames), std::end(kMethodNames), name);
      if (it == std::end(kMethodNames)) return UsageError("unknown method '" + name + "'");
      options.level = int(it - std::begin(kMethodNames));
    } else if (a == "-s" || a == "--solid") {
      options.solid = true;
    } else if (a == "-mm" || a == "--multimedia" || a == "--multimedia=auto") {
      // -1 stands for the automatic choice, 0 turns audio coding off, and 1 to 4 fix the channel
      // count.
      options.audioChannels = -1;
    } else if (a == "--multimedia=off" || a == "-mm0") {
      options.audioChannels = 0;
    } else if ((a.size() == 4 && a.rfind("-mm", 0) == 0 && a[3] >= '1' && a[3] <= '4') ||
               (a.size() == 14 && a.rfind("--multimedia=", 0) == 0 && a[13] >= '1' && a[13] <= '4')) {
      // Both spellings end in the digit: "-mm2" and "--multimedia=2" give 2 channels. The exact
      // lengths tested above keep out longer forms such as "-mm22", which end as unknown options.
      options.audioChannels = a.back() - '0';
    } else if (a == "-C") {
      if (++i >= argc) return UsageError("-C needs a folder");
      base = argv[i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option '" + a + "'");
    } else {
      operands.push_back(a);
    }
  }
  if (operands.empty()) return UsageError("create needs an archive name");
  std::string archive = operands[0];
  std::vector<PackEntry> entries;
  std::string error;
  // Starts at 1 because operand 0 is the archive. Entries keep the order of the command line, and
  // the first failure ends the command before anything is written.
  for (size_t i = 1; i < operands.size(); ++i)
    if (!Collect(base, operands[i], entries, error)) return Fail(error);

  std::vector<uint8_t> bytes = BuildArchive(entries, options);
  // The bytes go to a neighbouring file that takes the archive's name only after it was written
  // and closed without error. A failure on the way leaves no half-written archive under the real
  // name.
  std::string temporary = archive + ".partial";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok || std::rename(temporary.c_str(), archive.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail("cannot write " + archive + ": " + std::strerror(errno));
  }
  size_t total = 0;
  for (const PackEntry& e : entries) total += e.data.size();
  std::printf("%s: %zu member%s, %zu bytes packed into %zu\n", archive.c_str(), entries.size(),
              entries.size() == 1 ? "" : "s", total, bytes.size());
  return 0;
}

}  // namespace

// Picks the command by its first argument, in full or by one letter, and returns its status: 0 for
// success, 1 for failed work, 2 for a wrong command line.
int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command");
  std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "list" || command == "l") {
    // Counts the program's name, the command and the archive, so an extra argument is refused, not
    // ignored.
    if (argc != 3) return UsageError("list takes one archive");
    return List(argv[2]);
  }
  if (command == "test" || command == "t") {
    if (argc != 3) return UsageError("test takes one archive");
    return Test(argv[2]);
  }
  // Passes only what follows the command, so index 0 in Extract and Create is their first own
  // argument.
  if (command == "extract" || command == "x") return Extract(argc - 2, argv + 2);
  if (command == "create" || command == "c") return Create(argc - 2, argv + 2);
  return UsageError("unknown command '" + command + "'");
}
