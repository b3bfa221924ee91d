#pragma once
// Helpers for the archive tests: archives put together field by field, RAR
// 2.0 bit streams written by hand, and the entries of the diagnostic log.
#include <cstdint>
#include <string>
#include <vector>

// One member as its file header will say it; the header CRC is computed
// unless `headCrc` is set, the content CRC is taken from `content`.
struct RawMember {
  std::string name;
  std::vector<uint8_t> packed;
  std::vector<uint8_t> content;  // for the size and CRC fields
  unsigned method = 0x30;
  unsigned flags = 0x8000;
  unsigned version = 20;
  int headCrc = -1;
};

std::vector<uint8_t> BuildRawArchive(const std::vector<RawMember>& members, bool solid = false);
RawMember StoredMember(const std::string& name, const std::vector<uint8_t>& content);
uint32_t Crc32Of(const std::vector<uint8_t>& bytes);

// Offsets of the fields of the n-th file header in an archive made by
// BuildRawArchive or the packer (no main-header extras).
size_t FileHeaderOffset(const std::vector<uint8_t>& archive, int n);

// A RAR 2.0 stream written by hand: tables sent afresh with a flat
// bit-length code, then symbols with the canonical codes of those tables.
class HandStream {
 public:
  void Bits(uint32_t value, int count);
  // Sends LZ tables: main (298), distance (48) and repeat-length (28) lengths.
  void LzTables(const std::vector<uint8_t>& main, const std::vector<uint8_t>& distance,
                const std::vector<uint8_t>& repeatLength);
  // Sends audio tables: 257 lengths per channel.
  void AudioTables(const std::vector<std::vector<uint8_t>>& channels);
  void Main(int symbol);
  void Distance(int symbol);
  void RepeatLength(int symbol);
  void Audio(int channel, int symbol);
  // A long match with coded length slot and distance (extra bits included).
  void LongMatch(int lengthSlot, uint32_t lengthExtra, uint32_t distance);
  std::vector<uint8_t> Finish();
  // Finishes the bytes so far and starts the next member's bytes, keeping
  // the tables (a solid successor reads none).
  std::vector<uint8_t> Cut();

 private:
  void Code(const std::vector<uint8_t>& lengths, int symbol);
  std::vector<uint8_t> bytes_;
  uint64_t accumulator_ = 0;
  int count_ = 0;
  std::vector<uint8_t> main_, distance_, repeatLength_;
  std::vector<std::vector<uint8_t>> audio_;
};

// Lengths for a code in which the listed symbols are used (all others 0):
// every listed symbol gets the same length, enough for all of them.
std::vector<uint8_t> FlatLengths(int size, const std::vector<int>& used);

// The diagnostic log, read from where it stood when the reader was made.
struct LogEntry {
  unsigned line;
  std::string message;
};
class LogReader {
 public:
  LogReader();  // marks the current end of the log
  std::vector<LogEntry> Entries() const;
  static const std::string& Path();

 private:
  size_t start_;
};

// The content of a file.
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string TestDataPath(const std::string& relative);
