// The decoder on hand-written RAR 2.0 streams: literals, the match kinds and
// their length bonuses, audio channels, solid continuation, and invalid
// streams that must fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveReader.h"

namespace {

struct Extracted {
  bool ok = false;
  std::vector<uint8_t> bytes;
  bool clean = true;  // a failure left a null buffer and size 0
};

Extracted Extract(const std::vector<uint8_t>& archive, const char* name) {
  unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
  unsigned size = 12345;
  Extracted result;
  result.ok = ExtractFileFromMemory(&buffer, &size, name, archive.data(), archive.size(), nullptr) != 0;
  if (result.ok) {
    result.bytes.assign(buffer, buffer + size);
  } else {
    result.clean = buffer == nullptr && size == 0;
  }
  std::free(result.ok ? buffer : nullptr);
  return result;
}

RawMember Compressed(const std::string& name, const std::vector<uint8_t>& packed, const std::vector<uint8_t>& content,
                     unsigned flags = 0x8000) {
  RawMember m;
  m.name = name;
  m.packed = packed;
  m.content = content;
  m.method = 0x33;
  m.flags = flags;
  return m;
}

// Main code with the listed symbols; distance code with every slot; repeat
// lengths with every slot.
HandStream LzStream(std::vector<int> mainSymbols) {
  HandStream s;
  std::vector<int> allDistances, allLengths;
  for (int i = 0; i < 48; ++i) allDistances.push_back(i);
  for (int i = 0; i < 28; ++i) allLengths.push_back(i);
  s.LzTables(FlatLengths(298, mainSymbols), FlatLengths(48, allDistances), FlatLengths(28, allLengths));
  return s;
}

// Writes `count` copies of the byte before: one long match at distance 1
// followed by repeats of it, then one shorter long match for the rest.
void FillRun(HandStream& s, int count) {
  if (count >= 258) {
    s.LongMatch(27, 31, 1);  // 224 + 31 + 3 = 258
    for (count -= 258; count >= 258; count -= 258) s.Main(256);
  }
  if (count >= 3) {
    // Coded length count - 3: the largest slot whose base fits, plus extra bits.
    static const int base[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
    int slot = 27;
    while (base[slot] > count - 3) --slot;
    s.LongMatch(slot, uint32_t(count - 3 - base[slot]), 1);
    count = 0;
  }
  for (; count > 0; --count) s.Main('z');
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Unpack, OneLiteralOfSizeOne) {
  HandStream s = LzStream({'A', 'B'});
  s.Main('A');
  auto archive = BuildRawArchive({Compressed("one", s.Finish(), {'A'})});
  Extracted e = Extract(archive, "one");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, std::vector<uint8_t>{'A'});
}

TEST(Unpack, DistanceOneRepeatsTheByte) {
  HandStream s = LzStream(Join(Range(0, 256), Range(270, 298)));
  s.Main('x');
  s.LongMatch(7, 0, 1);  // length 7 + 3 = 10 at distance 1
  std::vector<uint8_t> expected(11, 'x');
  auto archive = BuildRawArchive({Compressed("run", s.Finish(), expected)});
  Extracted e = Extract(archive, "run");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, expected);
}

// "ABCD", a run of 'z' up to `distance` bytes in all, then a long match of
// coded length 3 at `distance`: it copies 3 + bonus bytes from the start.
std::vector<uint8_t> LongMatchAt(uint32_t distance, int bonus, std::vector<uint8_t>* expected) {
  HandStream s = LzStream(Join(Range(0, 257), Range(270, 298)));
  const char* head = "ABCDEFGH";
  for (int i = 0; i < 4; ++i) s.Main(head[i]);
  s.Main('z');
  FillRun(s, int(distance) - 5);
  s.LongMatch(0, 0, distance);
  std::vector<uint8_t> out = {'A', 'B', 'C', 'D'};
  out.resize(distance, 'z');
  for (int i = 0; i < 3 + bonus; ++i) out.push_back(out[i]);
  *expected = out;
  return s.Finish();
}

TEST(Unpack, LongMatchLengthBonusByDistance) {
  for (auto [distance, bonus] : {std::pair<uint32_t, int>{8191, 0}, {8192, 1}, {262143, 1}, {262144, 2}}) {
    std::vector<uint8_t> expected;
    auto packed = LongMatchAt(distance, bonus, &expected);
    auto archive = BuildRawArchive({Compressed("m", packed, expected)});
    Extracted e = Extract(archive, "m");
    ASSERT_TRUE(e.ok) << "distance " << distance;
    EXPECT_EQ(e.bytes.size(), distance + 3 + bonus);
    EXPECT_TRUE(e.bytes == expected) << "distance " << distance;
  }
}

TEST(Unpack, OldDistanceLengthBonusByDistance) {
  for (auto [distance, bonus] :
       {std::pair<uint32_t, int>{256, 0}, {300, 1}, {8191, 1}, {8192, 2}, {262143, 2}, {262144, 3}}) {
    HandStream s = LzStream(Join(Range(0, 258), Range(270, 298)));
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 300 && i < distance; ++i) {
      s.Main(int(i * 7 % 251));
      expected.push_back(uint8_t(i * 7 % 251));
    }
    if (distance > 300) {
      s.Main('z');
      expected.push_back('z');
      FillRun(s, int(distance) - 301);
      expected.resize(distance, 'z');
    }
    // A long match of 5 at the distance puts it in the ring, then symbol
    // 257 (the last distance) with repeat-length slot 0 (length 2).
    int longBonus = (distance >= 0x2000) + (distance >= 0x40000);
    s.LongMatch(2, 0, distance);
    for (int i = 0; i < 5 + longBonus; ++i) expected.push_back(expected[expected.size() - distance]);
    s.Main(257);
    s.RepeatLength(0);
    for (int i = 0; i < 2 + bonus; ++i) expected.push_back(expected[expected.size() - distance]);
    auto archive = BuildRawArchive({Compressed("m", s.Finish(), expected)});
    Extracted e = Extract(archive, "m");
    ASSERT_TRUE(e.ok) << "distance " << distance;
    EXPECT_TRUE(e.bytes == expected) << "distance " << distance;
  }
}

TEST(Unpack, ShortMatchAndRepeatOfTheLastMatch) {
  HandStream s = LzStream(Join(Range(0, 269), Range(270, 298)));
  for (char c : std::string("abcdef")) s.Main(c);
  s.Main(261 + 1);  // short slot 1: distance 5 + 2 extra bits
  s.Bits(0, 2);     // distance 5, length 2: "bc"
  s.Main(256);      // the same again: "de"
  std::string expected = "abcdefbcde";
  std::vector<uint8_t> content(expected.begin(), expected.end());
  auto archive = BuildRawArchive({Compressed("m", s.Finish(), content)});
  Extracted e = Extract(archive, "m");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.end()), expected);
}

TEST(Unpack, AudioBytesAlternateBetweenTwoChannels) {
  // Channel 0 can only code errors 5 and 6, channel 1 only 9 and 10, so the
  // stream decodes only when the channels take turns. With all predictor
  // state zero, the first byte of each channel is 0 - error; the third
  // byte is predicted as channel 0's last byte, -5 (251), minus 5.
  HandStream s;
  s.AudioTables({FlatLengths(257, {5, 6}), FlatLengths(257, {9, 10})});
  s.Audio(0, 5);
  s.Audio(1, 9);
  s.Audio(0, 5);
  std::vector<uint8_t> expected = {251, 247, 246};
  auto archive = BuildRawArchive({Compressed("a", s.Finish(), expected)});
  Extracted e = Extract(archive, "a");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, expected);
}

TEST(Unpack, SolidMemberContinuesWithThePreviousTables) {
  HandStream s = LzStream({'a', 'b', 'c', 'd'});
  s.Main('a');
  s.Main('b');
  std::vector<uint8_t> first = s.Cut();
  s.Main('c');
  s.Main('a');
  std::vector<uint8_t> second = s.Finish();
  auto archive = BuildRawArchive({Compressed("first", first, {'a', 'b'}),
                                  Compressed("second", second, {'c', 'a'}, 0x8010)},
                                 true);
  Extracted e = Extract(archive, "second");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, (std::vector<uint8_t>{'c', 'a'}));
}

// A member that starts afresh in a solid archive sees a window of zeros,
// also through an old-distance match at distance 0 (its ring slot is still
// 0), which copies each window slot onto itself.
TEST(Unpack, DistanceZeroReadsZerosInAFreshMember) {
  HandStream s = LzStream(Join(Range(0, 258), Range(270, 298)));
  for (char c : std::string("XYZW")) s.Main(c);
  std::vector<uint8_t> first = s.Cut();
  HandStream fresh = LzStream(Join(Range(0, 258), Range(270, 298)));
  fresh.Main('A');
  fresh.Main(257);        // the last distance: 0 after the reset
  fresh.RepeatLength(1);  // length 3
  std::vector<uint8_t> expected = {'A', 0, 0, 0};
  auto archive = BuildRawArchive(
      {Compressed("first", first, {'X', 'Y', 'Z', 'W'}), Compressed("second", fresh.Finish(), expected)}, true);
  Extracted e = Extract(archive, "second");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, expected);
}

// Only the member asked for is checked: one before it that fails to unpack
// leaves a later member that starts afresh readable, and logs no CRC error.
TEST(Unpack, BrokenMemberBeforeAFreshOneInASolidArchive) {
  HandStream good = LzStream({'o', 'k'});
  good.Main('o');
  good.Main('k');
  auto archive = BuildRawArchive({Compressed("broken", {}, {'l', 'o', 's', 't'}),
                                  Compressed("fresh", good.Finish(), {'o', 'k'})},
                                 true);
  LogReader log;
  Extracted e = Extract(archive, "fresh");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.bytes, (std::vector<uint8_t>{'o', 'k'}));
  for (const LogEntry& entry : log.Entries()) EXPECT_NE(entry.line, 824u) << entry.message;
}

// A failure leaves a null buffer and size 0, and the log names one reason
// between the line naming the member and the closing line.
void ExpectCleanFailure(const std::vector<uint8_t>& archive, const char* name, unsigned reasonLine) {
  LogReader log;
  Extracted e = Extract(archive, name);
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.clean);
  std::vector<LogEntry> entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].line, 411u);
  EXPECT_EQ(entries[1].line, reasonLine) << entries[1].message;
  EXPECT_EQ(entries[2].line, 450u);
  EXPECT_NE(entries[2].message.find(name), std::string::npos);
}

TEST(Unpack, TableStartingWithTheRepeatCodeFails) {
  HandStream s;
  s.Bits(0, 2);
  for (int i = 0; i < 19; ++i) s.Bits(5, 4);
  s.Bits(16, 5);  // repeat the previous length: there is none
  s.Bits(3, 2);
  for (int i = 0; i < 400; ++i) s.Bits(1, 5);
  auto archive = BuildRawArchive({Compressed("bad", s.Finish(), {'A'})});
  ExpectCleanFailure(archive, "bad", 824);
}

TEST(Unpack, MatchPastTheOutputIsAnOverrun) {
  HandStream s = LzStream(Join(Range(0, 256), Range(270, 298)));
  s.Main('x');
  s.LongMatch(7, 0, 1);  // 10 more bytes where only 4 are left
  auto archive = BuildRawArchive({Compressed("over", s.Finish(), std::vector<uint8_t>(5, 'x'))});
  LogReader log;
  ExpectCleanFailure(archive, "over", 1164);
  EXPECT_EQ(log.Entries()[1].message, "Fatal! Buffer overrun during decompression!");
}

TEST(Unpack, PackedDataUsedUpBeforeTheEndFails) {
  HandStream s = LzStream({'A', 'B'});
  s.Main('A');
  auto archive = BuildRawArchive({Compressed("short", s.Finish(), std::vector<uint8_t>(100000, 'A'))});
  ExpectCleanFailure(archive, "short", 824);
}

TEST(Unpack, EmptyPackedDataFailsWhenOutputIsExpected) {
  auto archive = BuildRawArchive({Compressed("none", {}, {'A', 'B'})});
  ExpectCleanFailure(archive, "none", 824);
}

}  // namespace
