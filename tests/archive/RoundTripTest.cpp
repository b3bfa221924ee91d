// Archives made by the packer come back exactly through the reader, for a
// table of inputs, in plain and solid archives and with every method.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "ArchiveTestSupport.h"
#include "ArchiveWriter.h"
#include "DemoLikeData.h"
#include "archive/ArchiveReader.h"

namespace {

std::vector<uint8_t> Text(size_t size) {
  const char* words[] = {"pic", "layer", "moteur", "the", "tunnel", "and", "sphere", "zoom", "fade", "@beats"};
  // The fixed seed gives the same text on each call, so a shorter text is the beginning of a
  // longer one. Large and the mixed solid stream get long repeats from this.
  std::mt19937 rng(5);
  std::string text;
  while (text.size() < size) {
    text += words[rng() % 10];
    // About one word in seven is followed by a line break, the others by a space.
    text += rng() % 7 ? " " : "\r\n";
  }
  // The last word usually overshoots the size; this cuts the text to the exact length.
  text.resize(size);
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

std::vector<uint8_t> Runs(size_t size) {
  std::vector<uint8_t> v(size);
  std::mt19937 rng(9);
  size_t at = 0;
  while (at < size) {
    // Runs are 1 to 5000 bytes long; the second condition of the loop below cuts the last one at
    // the end of the buffer.
    size_t run = 1 + rng() % 5000;
    uint8_t value = uint8_t(rng());
    for (size_t i = 0; i < run && at < size; ++i) v[at++] = value;
  }
  return v;
}

// More than the window: text whose repeats lie further apart than 1 MiB too.
std::vector<uint8_t> Large() {
  // The block stands at 400000 and again at 400000 + 300000 + 900000 = 1600000. The distance of
  // 1200000 is more than the 1048576 bytes of the window, so the second copy cannot be coded as a
  // match with the first. The filler begins with the same 400000 bytes as the first text, 700000
  // further on, which is within reach.
  std::vector<uint8_t> block = Random(300000, 77);
  std::vector<uint8_t> v = Text(400000);
  v.insert(v.end(), block.begin(), block.end());
  std::vector<uint8_t> filler = Text(900000);
  v.insert(v.end(), filler.begin(), filler.end());
  v.insert(v.end(), block.begin(), block.end());
  return v;
}

std::vector<PackEntry> Inputs() {
  // The smallest sizes come first: nothing, one byte and two bytes. In a solid archive the order
  // matters as well, since each member follows on from those before it.
  return {
      {"empty", {}, 0},
      {"one", {0x5A}, 0},
      {"two", {1, 2}, 0},
      {"text.txt", Text(50000), 0},
      {"random.bin", Random(70000, 3), 0},
      {"runs.bin", Runs(200000), 0},
      {"folder/large.bin", Large(), 0},
      {"audio/mono.raw", AudioLikeSamples(60000, 1, 1), 0},
      {"audio/stereo.raw", AudioLikeSamples(40000, 2, 2), 0},
      {"audio/quad.raw", AudioLikeSamples(20000, 4, 3), 0},
  };
}

void ExpectRoundTrip(const std::vector<PackEntry>& entries, const PackOptions& options, const std::string& what) {
  std::vector<uint8_t> archive = BuildArchive(entries, options);
  LogReader log;
  // Each extraction starts from the whole archive and looks for one name, so in a solid archive
  // the later members also test the way through the earlier ones. A failed ASSERT leaves only this
  // function; the calling test goes on with its next options.
  for (const PackEntry& e : entries) {
    unsigned char* buffer = nullptr;
    unsigned size = 0;
    int ok = ExtractFileFromMemory(&buffer, &size, e.name.c_str(), archive.data(), archive.size(), nullptr);
    ASSERT_TRUE(ok) << what << ": " << e.name;
    ASSERT_EQ(size, e.data.size()) << what << ": " << e.name;
    // An empty member is settled by its size, so memcmp is not called with pointers that may be
    // null.
    EXPECT_TRUE(size == 0 || std::memcmp(buffer, e.data.data(), size) == 0) << what << ": " << e.name;
    // The reader hands the buffer over to the caller, who releases it with free.
    std::free(buffer);
  }
  // An entry with any other line number fails the test even when the bytes came back right.
  for (const LogEntry& entry : log.Entries()) EXPECT_TRUE(entry.line == 411 || entry.line == 450) << entry.message;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(RoundTrip, EveryInputComesBackExactly) {
  auto [level, solid] = GetParam();
  PackOptions options;
  options.level = level;
  options.solid = solid;
  ExpectRoundTrip(Inputs(), options, "level " + std::to_string(level) + (solid ? " solid" : ""));
}

// Six levels, each plain and solid, make twelve tests.
INSTANTIATE_TEST_SUITE_P(MethodsAndSolid, RoundTrip,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5), ::testing::Bool()));

TEST(RoundTripAudio, ForcedChannelCountsInPlainAndSolidArchives) {
  for (int channels = 1; channels <= 4; ++channels) {
    for (bool solid : {false, true}) {
      PackOptions options;
      // The count is forced on text and random bytes too, and on audio with another number of
      // channels. That may pack badly but must lose nothing, also when the size does not divide
      // evenly: 70000 random bytes in 3 channels leave one byte over.
      options.audioChannels = channels;
      options.solid = solid;
      options.level = 5;
      ExpectRoundTrip(Inputs(), options, "channels " + std::to_string(channels) + (solid ? " solid" : ""));
    }
  }
}

TEST(RoundTripAudio, DetectionCodesAudioAsAudioAndTextAsLz) {
  // Zero means no audio was found. The temporary vector lives until the end of the full
  // expression, so its pointer is valid during the call.
  EXPECT_EQ(DetectAudioChannels(Text(100000).data(), 100000, 3), 0);
  EXPECT_EQ(DetectAudioChannels(Random(100000, 1).data(), 100000, 3), 0);
  for (int channels : {1, 2, 4}) {
    std::vector<uint8_t> audio = AudioLikeSamples(50000, channels, 11);
    EXPECT_EQ(DetectAudioChannels(audio.data(), audio.size(), 3), channels);
  }
}

TEST(RoundTripAudio, AudioCodingBeatsLzOnSamples) {
  std::vector<PackEntry> entries = {{"stereo.raw", AudioLikeSamples(100000, 2, 4), 0}};
  PackOptions lz;
  lz.audioChannels = 0;
  PackOptions audio;
  audio.audioChannels = 2;
  // Audio coding must save more than a tenth: if LZ takes 100000 bytes, audio has to stay below
  // 90000. Multiplying both sides avoids fractions.
  EXPECT_LT(BuildArchive(entries, audio).size() * 10, BuildArchive(entries, lz).size() * 9);
}

TEST(RoundTripAudio, MixedSolidStreamSwitchesModesAndChannels) {
  // The order makes the coder change from text to audio and back, and between 2, 4, 1 and 3
  // channels. In the solid round these changes happen within one continuous stream.
  std::vector<PackEntry> entries = {
      {"a.txt", Text(20000), 0},          {"b.raw", AudioLikeSamples(30001, 2, 5), 0},
      {"c.raw", AudioLikeSamples(9999, 4, 6), 0}, {"d.raw", AudioLikeSamples(20000, 1, 7), 0},
      {"e.txt", Text(30000), 0},          {"f.raw", AudioLikeSamples(30000, 3, 8), 0},
  };
  for (bool solid : {false, true}) {
    PackOptions options;
    options.solid = solid;
    ExpectRoundTrip(entries, options, solid ? "solid" : "plain");
  }
}

TEST(RoundTripAudio, DemoLikeFiles) {
  std::vector<PackEntry> entries;
  for (auto& f : DemoLikeFiles()) entries.push_back({f.name, f.bytes, 0});
  for (bool solid : {false, true}) {
    PackOptions options;
    options.level = 5;
    options.solid = solid;
    ExpectRoundTrip(entries, options, solid ? "solid" : "plain");
  }
}

TEST(ArchiveWriter, HeadersAsRar20ReadersExpect) {
  std::vector<PackEntry> entries = {{"folder/sub/name.txt", Text(5000), 0x5A8E1234}, {"b", Random(100, 1), 0}};
  PackOptions options;
  options.level = 3;
  options.solid = true;
  std::vector<uint8_t> archive = BuildArchive(entries, options);
  EXPECT_EQ(std::vector<uint8_t>(archive.begin(), archive.begin() + 7),
            (std::vector<uint8_t>{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}));
  // The main header follows the 7 signature bytes and ends at 20. Its own checksum is the low half
  // of a CRC-32 over the bytes from the type at 9 on, stored low byte first at 7 and 8.
  EXPECT_EQ(archive[9], 0x73);
  EXPECT_EQ(archive[10] & 0x08, 0x08);
  // Main header CRC.
  EXPECT_EQ(Crc32Of(std::vector<uint8_t>(archive.begin() + 9, archive.begin() + 20)) & 0xFFFF,
            uint32_t(archive[7] | archive[8] << 8));
  for (int n = 0; n < 2; ++n) {
    size_t at = FileHeaderOffset(archive, n);
    unsigned headSize = archive[at + 5] | archive[at + 6] << 8;
    EXPECT_EQ(archive[at + 2], 0x74);
    EXPECT_EQ(archive[at + 24], 20);
    // File headers follow the same rule: the checksum covers everything after its own two bytes,
    // name included, up to the header size.
    EXPECT_EQ(Crc32Of(std::vector<uint8_t>(archive.begin() + long(at) + 2, archive.begin() + long(at + headSize))) & 0xFFFF,
              uint32_t(archive[at] | archive[at + 1] << 8));
    unsigned flags = archive[at + 3] | archive[at + 4] << 8;
    EXPECT_EQ(flags & 0x8000, 0x8000u);
    // Only the second member carries the solid flag, because the first has nothing before it to
    // build on.
    EXPECT_EQ((flags & 0x10) != 0, n == 1);
    // The top byte is widened before the shift; as a plain int, a value of 0x80 or more would not
    // fit after moving 24 bits.
    uint32_t crc = archive[at + 16] | archive[at + 17] << 8 | archive[at + 18] << 16 | uint32_t(archive[at + 19]) << 24;
    EXPECT_EQ(crc, Crc32Of(entries[n].data));
  }
  size_t first = FileHeaderOffset(archive, 0);
  // The name starts after the 32 fixed bytes and has 19 characters, so it ends at 51. The slashes
  // given to the packer are stored as backslashes.
  EXPECT_EQ(std::string(archive.begin() + long(first) + 32, archive.begin() + long(first) + 51), "folder\\sub\\name.txt");
  // The method is stored as a digit character: 0x30 plus the level, here 3. Stored members have
  // 0x30.
  EXPECT_EQ(archive[first + 25], 0x33);
  EXPECT_EQ(uint32_t(archive[first + 20] | archive[first + 21] << 8 | archive[first + 22] << 16 |
                     uint32_t(archive[first + 23]) << 24),
            0x5A8E1234u);
}

TEST(ArchiveWriter, IncompressibleMembersOfPlainArchivesAreStored) {
  std::vector<PackEntry> entries = {{"random", Random(10000, 2), 0}};
  std::vector<uint8_t> archive = BuildArchive(entries, PackOptions{});
  EXPECT_EQ(archive[FileHeaderOffset(archive, 0) + 25], 0x30);
  // 20 bytes of signature and main header, 32 of file header, 6 for the name "random" and the data
  // unchanged. Nothing follows the last member.
  EXPECT_EQ(archive.size(), 20u + 32 + 6 + 10000);
}

TEST(ArchiveWriter, CompressionBeatsGzipOnDemoLikeData) {
  std::vector<PackEntry> entries;
  size_t gzip = 0;
  for (auto& f : DemoLikeFiles()) {
    entries.push_back({f.name, f.bytes, 0});
    gzip += Gzip9Size(f.name, f.bytes);
  }
  PackOptions options;
  options.level = 5;
  // The archive's headers count in its size. It is a plain archive, so it gains nothing from
  // likeness between the files.
  EXPECT_LT(BuildArchive(entries, options).size(), gzip);
}

}  // namespace
