// Broken archives: every truncation and many random corruptions of packed
// archives fail cleanly (null buffer, size 0, a reason in the log) or give
// the exact content; and the quick decode tables agree with the limit search
// for any lengths, even oversubscribed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "ArchiveTestSupport.h"
#include "ArchiveWriter.h"
#include "DemoLikeData.h"
#include "archive/ArchiveReader.h"
#include "archive/Rar20Format.h"

namespace {

std::vector<PackEntry> SmallEntries() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "@pic 0 " + std::to_string(i * 40) + " 4000 add pic.jpg mask.jpg centre\r\n";
  std::mt19937 rng(4);
  std::vector<uint8_t> random(300);
  for (auto& b : random) b = uint8_t(rng());
  std::vector<uint8_t> runs(3000, 'r');
  for (size_t i = 0; i < runs.size(); i += 97) runs[i] = uint8_t(i);
  return {{"script.txt", std::vector<uint8_t>(text.begin(), text.end()), 0},
          {"random.bin", random, 0},
          {"sound.raw", AudioLikeSamples(1500, 2, 3), 0},
          {"runs.bin", runs, 0}};
}

// Extracts every member: each either comes out exactly or fails cleanly
// with the closing log line after at least one reason.
void CheckEveryMember(const std::vector<uint8_t>& archive, const std::vector<PackEntry>& entries,
                      const std::string& what, int* extracted = nullptr) {
  for (const PackEntry& e : entries) {
    LogReader log;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(8);
    unsigned size = 99;
    int ok = ExtractFileFromMemory(&buffer, &size, e.name.c_str(), archive.data(), archive.size(), nullptr);
    if (ok) {
      ASSERT_EQ(size, e.data.size()) << what << " " << e.name;
      ASSERT_TRUE(size == 0 || std::memcmp(buffer, e.data.data(), size) == 0) << what << " " << e.name;
      std::free(buffer);
      if (extracted) ++*extracted;
    } else {
      ASSERT_EQ(buffer, nullptr) << what << " " << e.name;
      ASSERT_EQ(size, 0u) << what << " " << e.name;
      std::vector<LogEntry> entries = log.Entries();
      ASSERT_GE(entries.size(), 3u) << what << " " << e.name;
      ASSERT_EQ(entries.back().line, 450u) << what << " " << e.name;
    }
  }
}

std::vector<std::vector<uint8_t>> Archives(const std::vector<PackEntry>& entries) {
  std::vector<std::vector<uint8_t>> archives;
  for (bool solid : {false, true}) {
    PackOptions options;
    options.level = 4;
    options.solid = solid;
    archives.push_back(BuildArchive(entries, options));
  }
  return archives;
}

TEST(Corruption, EveryTruncationFailsCleanlyOrGivesTheMembersBefore) {
  auto entries = SmallEntries();
  for (const auto& archive : Archives(entries)) {
    for (size_t cut = 0; cut < archive.size(); ++cut) {
      std::vector<uint8_t> truncated(archive.begin(), archive.begin() + long(cut));
      CheckEveryMember(truncated, entries, "cut at " + std::to_string(cut));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Corruption, RandomByteChangesFailCleanlyOrGiveTheContent) {
  auto entries = SmallEntries();
  std::mt19937 rng(2024);
  int extracted = 0;
  for (const auto& archive : Archives(entries)) {
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> broken = archive;
      int changes = 1 + int(rng() % 4);
      for (int c = 0; c < changes; ++c) broken[20 + rng() % (broken.size() - 20)] ^= uint8_t(1 + rng() % 255);
      CheckEveryMember(broken, entries, "round " + std::to_string(round), &extracted);
      if (HasFatalFailure()) return;
    }
  }
  // Changes in members other than the one asked for leave it intact.
  EXPECT_GT(extracted, 0);
}

TEST(Corruption, ForgedSizesCostNoMemoryUpFront) {
  // An unpacked size of 4 GiB on a few bytes of packed data fails at once.
  auto entries = SmallEntries();
  std::vector<uint8_t> archive = BuildArchive({entries[0]}, PackOptions{});
  size_t at = FileHeaderOffset(archive, 0);
  for (int i = 0; i < 4; ++i) archive[at + 11 + i] = 0xFF;
  CheckEveryMember(archive, {entries[0]}, "forged size");
}

// The one-lookup decode gives what the limit search gives, for the prefixes
// the quick table resolves.
TEST(DecodeTables, QuickLookupAgreesWithTheLimitSearch) {
  std::mt19937 rng(6);
  long hits = 0, shortCodes = 0;
  for (int round = 0; round < 300; ++round) {
    int count = round % 3 == 0 ? 298 : round % 3 == 1 ? 48 : 19;
    std::vector<uint8_t> lengths(count);
    int maxLength = 1 + int(rng() % 15);
    for (auto& l : lengths) l = rng() % 3 == 0 ? 0 : uint8_t(1 + rng() % maxLength);
    rar20::DecodeTable table;
    rar20::BuildDecodeTable(table, lengths.data(), count);
    for (uint32_t v = 0; v < 65536; v += 2) {
      uint32_t bits;
      uint32_t slow = rar20::DecodeSlow(table, v, &bits);
      uint32_t quick = table.quick[v >> (16 - rar20::DecodeTable::kQuickBits)];
      // A code no longer than the quick index must be resolved by it, so
      // an empty quick table cannot pass.
      if (bits >= 1 && bits <= static_cast<uint32_t>(rar20::DecodeTable::kQuickBits)) {
        ++shortCodes;
        ASSERT_NE(quick, 0u) << "round " << round << " v " << v << " bits " << bits;
      }
      if (quick) {
        ++hits;
        ASSERT_EQ(quick >> 6, slow) << "round " << round << " v " << v;
        ASSERT_EQ(quick & 63, bits) << "round " << round << " v " << v;
      }
    }
  }
  EXPECT_GT(shortCodes, 0);
  EXPECT_GE(hits, shortCodes);
}

}  // namespace
