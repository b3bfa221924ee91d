/*
 * Lays out RAR archives and RAR 2.0 bit streams byte by byte, and reads back what the archive
 * reader logged. HandStream keeps the code lengths last sent by LzTables or AudioTables and
 * encodes later symbols with them, so a table call must come before the first symbol. Finish or
 * Cut then gives the bytes, which can become a member's packed data for BuildRawArchive. The log
 * helpers share one path per process, and each LogReader remembers an offset in that file, so it
 * returns just the entries added after it was made.
 */
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ArchiveWriter.h"
#include "Huffman.h"
#include "archive/ArchiveLog.h"
#include "archive/Crc32.h"

namespace {


// Every test process logs to its own file, named before the first extraction.
class LogEnvironment : public ::testing::Environment {
 public:
  // The path itself is dropped: the first call creates the folder and sets the environment
  // variable that names the log.
  void SetUp() override { LogReader::Path(); }
};
::testing::Environment* const logEnvironment = ::testing::AddGlobalTestEnvironment(new LogEnvironment);

}  // namespace

uint32_t Crc32Of(const std::vector<uint8_t>& bytes) {
  // Built on the first call and shared by later ones.
  static const Crc32Table table;
  return Crc32(table, bytes.data(), bytes.size());
}

// Writes a 7-byte marker, a 13-byte main header, then each member's header directly followed by
// its packed bytes. FileHeaderOffset relies on exactly this layout.
std::vector<uint8_t> BuildRawArchive(const std::vector<RawMember>& members, bool solid) {
  std::vector<uint8_t> out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  Put16(out, 0);
  out.push_back(0x73);
  Put16(out, solid ? 0x08 : 0);
  Put16(out, 13);
  Put16(out, 0);
  Put32(out, 0);
  for (const RawMember& m : members) {
    size_t start = out.size();
    Put16(out, 0);
    out.push_back(0x74);
    Put16(out, m.flags);
    // The fixed fields take 32 bytes, counting the 2 CRC bytes, so a member named "a.txt" has a
    // header size of 37.
    Put16(out, uint32_t(32 + m.name.size()));
    Put32(out, uint32_t(m.packed.size()));
    Put32(out, uint32_t(m.content.size()));
    out.push_back(0);
    Put32(out, Crc32Of(m.content));
    Put32(out, 0);
    out.push_back(uint8_t(m.version));
    out.push_back(uint8_t(m.method));
    Put16(out, uint32_t(m.name.size()));
    Put32(out, 0x20);
    out.insert(out.end(), m.name.begin(), m.name.end());
    // The header CRC covers everything after its own two bytes up to the end of the name, so it
    // must be taken before the packed data is appended.
    std::vector<uint8_t> header(out.begin() + long(start) + 2, out.end());
    // The header keeps just the low 16 bits of the CRC-32. A headCrc of 0 or more is written as
    // given, which lets a test plant a mismatch.
    uint32_t crc = m.headCrc >= 0 ? uint32_t(m.headCrc) : (Crc32Of(header) & 0xFFFF);
    out[start] = uint8_t(crc);
    out[start + 1] = uint8_t(crc >> 8);
    out.insert(out.end(), m.packed.begin(), m.packed.end());
  }
  return out;
}

RawMember StoredMember(const std::string& name, const std::vector<uint8_t>& content) {
  RawMember m;
  m.name = name;
  m.packed = content;
  m.content = content;
  return m;
}

// Hops from header to header by header size plus packed size. With a first member "a.txt" of 10
// packed bytes, n = 1 gives 20 + 37 + 10 = 67. The archive must hold at least n members.
size_t FileHeaderOffset(const std::vector<uint8_t>& archive, int n) {
  size_t at = 7 + 13;
  for (int i = 0; i < n; ++i) {
    unsigned headSize = archive[at + 5] | archive[at + 6] << 8;
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // overflow an int.
    uint32_t packed = archive[at + 7] | archive[at + 8] << 8 | archive[at + 9] << 16 | uint32_t(archive[at + 10]) << 24;
    at += headSize + packed;
  }
  return at;
}

// Appends the low `count` bits of value, highest bit first; count must stay below 32. Fewer than 8
// bits are left pending after each call. For example, 0 in 1 bit twice and then 5 in 4 bits twice
// gives the byte 0x15 and leaves the two bits 01.
void HandStream::Bits(uint32_t value, int count) {
  if (!count) return;
  accumulator_ = accumulator_ << count | (value & ((1u << count) - 1));
  count_ += count;
  while (count_ >= 8) {
    count_ -= 8;
    bytes_.push_back(uint8_t(accumulator_ >> count_));
  }
}

// Every table entry is sent as its length n (0-15) with a flat 5-bit
// bit-length code: symbol s has the code s.
static void SendLengths(HandStream& s, const std::vector<uint8_t>& lengths) {
  // Nineteen codes of length 5 are numbered 0 to 18 in order, which is why a length can be written
  // as its own value. Codes 16 to 18 stand for runs in RAR 2.0 and stay unused, so lengths must
  // not exceed 15.
  for (int i = 0; i < 19; ++i) s.Bits(5, 4);
  for (uint8_t l : lengths) s.Bits(l, 5);
}

void HandStream::LzTables(const std::vector<uint8_t>& main, const std::vector<uint8_t>& distance,
                          const std::vector<uint8_t>& repeatLength) {
  main_ = main;
  distance_ = distance;
  repeatLength_ = repeatLength;
  Bits(0, 1);  // LZ
  Bits(0, 1);  // fresh lengths
  // The three tables travel as one sequence without separators, so their order and sizes must
  // match what a decoder expects.
  std::vector<uint8_t> all = main;
  all.insert(all.end(), distance.begin(), distance.end());
  all.insert(all.end(), repeatLength.begin(), repeatLength.end());
  SendLengths(*this, all);
}

void HandStream::AudioTables(const std::vector<std::vector<uint8_t>>& channels) {
  audio_ = channels;
  Bits(1, 1);
  Bits(0, 1);
  // Two bits hold the channel count less one, so 1 to 4 channels can be sent.
  Bits(uint32_t(channels.size() - 1), 2);
  std::vector<uint8_t> all;
  for (auto& c : channels) all.insert(all.end(), c.begin(), c.end());
  SendLengths(*this, all);
}

// Works out the canonical codes anew for each symbol. A symbol of length 0 fails the test and
// returns from here without writing bits, but the caller carries on.
void HandStream::Code(const std::vector<uint8_t>& lengths, int symbol) {
  std::vector<uint32_t> codes(lengths.size());
  CanonicalCodes(lengths.data(), int(lengths.size()), codes.data());
  ASSERT_NE(lengths[symbol], 0) << "symbol " << symbol << " has no code";
  Bits(codes[symbol], lengths[symbol]);
}

void HandStream::Main(int symbol) { Code(main_, symbol); }
void HandStream::Distance(int symbol) { Code(distance_, symbol); }
void HandStream::RepeatLength(int symbol) { Code(repeatLength_, symbol); }
void HandStream::Audio(int channel, int symbol) { Code(audio_[channel], symbol); }

void HandStream::LongMatch(int lengthSlot, uint32_t lengthExtra, uint32_t distance) {
  static const uint32_t base[48] = {
      0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
      64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
      4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
      262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
  static const int bits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                               7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                               15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
  static const int lengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  Main(270 + lengthSlot);
  Bits(lengthExtra, lengthBits[lengthSlot]);
  // Finds the last slot whose base does not exceed distance - 1. Distance 100 gives 99, so slot 13
  // (base 96) with the remainder 3 in 5 extra bits. Distance must be from 1 to 1048576; base[0] =
  // 0 ends the search.
  int slot = 47;
  while (base[slot] > distance - 1) --slot;
  Distance(slot);
  Bits(distance - 1 - base[slot], bits[slot]);
}

std::vector<uint8_t> HandStream::Finish() {
  // Pads the last byte with zero bits on the right: pending 101 becomes 0xA0.
  if (count_) bytes_.push_back(uint8_t(accumulator_ << (8 - count_)));
  count_ = 0;
  return bytes_;
}

std::vector<uint8_t> HandStream::Cut() {
  std::vector<uint8_t> done = Finish();
  bytes_.clear();
  accumulator_ = 0;
  return done;
}

std::vector<uint8_t> FlatLengths(int size, const std::vector<int>& used) {
  // Takes the smallest length with 2^length >= the number listed, and at least 1: one symbol gets
  // 1 bit, three get 2, five get 3. Repeated symbols count each time.
  int length = 1;
  while ((1u << length) < used.size()) ++length;
  std::vector<uint8_t> lengths(size, 0);
  for (int s : used) lengths[s] = uint8_t(length);
  return lengths;
}

const std::string& LogReader::Path() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "q2archivelog-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern then holds the real folder name. On
    // failure the log goes to the current folder instead.
    return mkdtemp(pattern.data()) ? pattern : std::string();
  }();
  static const std::string path = [] {
    std::string file = (dir.empty() ? std::string(".") : dir) + "/reader.log";
    // The 1 replaces a value inherited from the calling shell.
    setenv(kArchiveLogVariable, file.c_str(), 1);
    return file;
  }();
  // The folder goes at exit (registered once both are made, so that it
  // runs before their destructors).
  static const bool removedAtExit = dir.empty() || std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }) == 0;
  (void)removedAtExit;
  return path;
}

LogReader::LogReader() {
  std::error_code error;
  auto size = std::filesystem::file_size(Path(), error);
  // A log that does not exist yet counts as empty, so reading starts at 0.
  start_ = error ? 0 : size_t(size);
}

std::vector<LogEntry> LogReader::Entries() const {
  std::ifstream in(Path(), std::ios::binary);
  in.seekg(long(start_));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<LogEntry> entries;
  size_t at = 0;
  // The marker is 10 characters long, so the line number starts at offset 10. The message is
  // expected on a following line that begins with 14 spaces and "- ", which makes 17 characters
  // with the newline.
  while ((at = text.find(" ms (line ", at)) != std::string::npos) {
    LogEntry entry;
    entry.line = unsigned(std::strtoul(text.c_str() + at + 10, nullptr, 10));
    size_t dash = text.find("\n              - ", at);
    size_t end = text.find('\n', dash + 1);
    entry.message = text.substr(dash + 17, end - dash - 17);
    entries.push_back(entry);
    // Continuing after the message keeps a marker quoted inside it from counting as another entry.
    at = end;
  }
  return entries;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

std::string TestDataPath(const std::string& relative) {
  const char* root = std::getenv("Q2_TESTDATA");
  std::string path = std::string(root ? root : "tests/data") + "/" + relative;
  // A missing file marks the test as failed, but the path is still returned.
  EXPECT_TRUE(std::ifstream(path).good()) << "missing test data " << path << " (tests/data, given as Q2_TESTDATA)";
  return path;
}
