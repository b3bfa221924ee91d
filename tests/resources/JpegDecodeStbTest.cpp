// The web build's JPEG decoder (platform/JpegDecodeStb.h) against
// libjpeg-turbo's (platform/JpegCodec.h), the same files through both: the
// default content's pictures, pictures made here, files it must refuse and
// files cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "platform/JpegCodec.h"
#include "platform/JpegDecodeStb.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// How far stb_image's pixels may stray from libjpeg-turbo's, per channel
// byte. Both decode the same coefficients but round their IDCTs
// differently, upsample the halved chroma with their own filters and
// convert to red, green, blue in their own fixed point. Measured on the
// default content: largest 3 (colour; grey 1), mean at most 0.094.
constexpr int kLargestChannelDifference = 4;
constexpr double kMeanChannelDifference = 0.2;

using JpegDecoder = bool (*)(const unsigned char*, size_t, JpegPicture*, const char**);

// One decode, its pixels freed with it.
struct Decoding {
  bool decoded = false;
  JpegPicture picture;
  const char* error = nullptr;

  Decoding(JpegDecoder decoder, const std::vector<unsigned char>& bytes) {
    decoded = decoder(bytes.data(), bytes.size(), &picture, &error);
  }
  ~Decoding() { std::free(picture.pixels); }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;
};

struct ChannelDifference {
  int largest = 0;
  double mean = 0;
};

// Over the first `rows` rows of two pictures of the same size and layout.
ChannelDifference Compare(const JpegPicture& a, const JpegPicture& b, int rows) {
  ChannelDifference difference;
  size_t bytes = static_cast<size_t>(rows) * a.width * a.channels;
  double sum = 0;
  for (size_t i = 0; i < bytes; ++i) {
    int d = std::abs(a.pixels[i] - b.pixels[i]);
    difference.largest = std::max(difference.largest, d);
    sum += d;
  }
  difference.mean = bytes ? sum / bytes : 0;
  return difference;
}

bool SameLayout(const JpegPicture& a, const JpegPicture& b) {
  return a.width == b.width && a.height == b.height && a.jpegChannels == b.jpegChannels && a.channels == b.channels;
}

// Decodes the file both ways, expects the same picture within the
// tolerance and prints the differences measured; returns the file's
// component count, 0 when it failed.
int ExpectDecodedAlike(const std::string& label, const std::vector<unsigned char>& bytes) {
  SCOPED_TRACE(label);
  Decoding native(DecodeJpeg, bytes);
  Decoding web(DecodeJpegWithStb, bytes);
  EXPECT_TRUE(native.decoded) << (native.error ? native.error : "");
  EXPECT_TRUE(web.decoded) << (web.error ? web.error : "");
  if (!native.decoded || !web.decoded) return 0;
  EXPECT_TRUE(SameLayout(native.picture, web.picture))
      << web.picture.width << " x " << web.picture.height << ", " << web.picture.channels << " channel(s)";
  EXPECT_EQ(web.picture.damage, nullptr);
  if (!SameLayout(native.picture, web.picture)) return 0;
  ChannelDifference difference = Compare(native.picture, web.picture, web.picture.height);
  std::printf("%-28s %4d x %-4d %d channel(s): largest channel difference %d, mean %.3f\n", label.c_str(),
              web.picture.width, web.picture.height, web.picture.channels, difference.largest, difference.mean);
  EXPECT_LE(difference.largest, kLargestChannelDifference);
  EXPECT_LE(difference.mean, kMeanChannelDifference);
  return web.picture.jpegChannels;
}

TEST(JpegDecodeStb, DecodesTheDefaultContentsPicturesAsLibjpegDoes) {
  fs::path data = fs::path(build_paths::kDefaultContent) / "loose" / "data";
  int grey = 0, colour = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
    if (entry.path().extension() != ".jpg") continue;
    int components = ExpectDecodedAlike(entry.path().filename().string(), ReadFileBytes(entry.path().string()));
    grey += components == 1;
    colour += components == 3;
  }
  // The content holds both kinds; finding none would leave them untested.
  EXPECT_GT(grey, 0);
  EXPECT_GT(colour, 0);
}

// Made here: sizes that leave partial blocks and odd chroma columns at the
// edges, sharp colour edges, coarse and fine quantisation.
struct MadePicture {
  const char* label;
  int width, height, channels, quality;
};

const MadePicture kMadePictures[] = {
    {"grey rings, odd size", 97, 61, 1, 90},
    {"colour checks, odd size", 131, 77, 3, 92},
    {"colour checks, quality 40", 64, 48, 3, 40},
    {"colour, one pixel", 1, 1, 3, 92},
};

// Gradients crossed by 8-pixel checks: every block holds an edge.
void Pattern(int x, int y, int channels, unsigned char* pixel) {
  bool check = ((x / 8) + (y / 8)) % 2 == 1;
  if (channels == 1) {
    pixel[0] = static_cast<unsigned char>(check ? 255 - (x * 3 + y * 2) % 256 : (x * y) % 256);
    return;
  }
  pixel[0] = static_cast<unsigned char>(x * 2 % 256);
  pixel[1] = static_cast<unsigned char>(check ? 230 : y * 3);
  pixel[2] = static_cast<unsigned char>(check ? 20 : 255 - x);
}

std::vector<unsigned char> MakeJpeg(const MadePicture& made) {
  TempDir dir;
  std::vector<unsigned char> pixels = MakePixels(made.width, made.height, made.channels,
                                                 [&](int x, int y, unsigned char* p) { Pattern(x, y, made.channels, p); });
  if (!WriteJpegFile("made.jpg", pixels.data(), made.width, made.height, made.channels, made.quality)) return {};
  return ReadFileBytes("made.jpg");
}

TEST(JpegDecodeStb, DecodesMadePicturesAsLibjpegDoes) {
  for (const MadePicture& made : kMadePictures) {
    std::vector<unsigned char> bytes = MakeJpeg(made);
    ASSERT_FALSE(bytes.empty()) << made.label;
    EXPECT_EQ(ExpectDecodedAlike(made.label, bytes), made.channels);
  }
}

std::vector<unsigned char> FirstBytes(std::vector<unsigned char> bytes, size_t count) {
  bytes.resize(std::min(bytes.size(), count));
  return bytes;
}

std::vector<unsigned char> Garbage(size_t count) {
  std::vector<unsigned char> bytes(count);
  unsigned state = 12345;
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}

// The first Huffman table made to list more codes than a table holds
// (stb_image would write past its own table).
std::vector<unsigned char> WithOverfullHuffmanTable(std::vector<unsigned char> bytes) {
  constexpr unsigned char kHuffmanTables = 0xC4;
  constexpr size_t kLongestCodesCount = 4 + 1 + 15;  // marker, length, class; then counts by length 1 to 16
  for (size_t at = 2; at + kLongestCodesCount < bytes.size(); ++at) {
    if (bytes[at] == 0xFF && bytes[at + 1] == kHuffmanTables) {
      bytes[at + kLongestCodesCount] = 250;
      break;
    }
  }
  return bytes;
}

TEST(JpegDecodeStb, RefusesWhatItCannotDecodeWithNothingAllocated) {
  std::vector<unsigned char> colour = MakeJpeg(kMadePictures[1]);
  ASSERT_FALSE(colour.empty());
  std::vector<unsigned char> fourComponents = MakeJpeg({"four components", 16, 16, 4, 90});
  ASSERT_FALSE(fourComponents.empty());
  struct Refusal {
    const char* label;
    std::vector<unsigned char> bytes;
    bool nativeDecodes;  // where libjpeg-turbo does more
    const char* errorSays = "";
  };
  const Refusal refusals[] = {
      {"empty", {}, false},
      {"garbage", Garbage(4096), false},
      {"start marker alone", FirstBytes(colour, 2), false},
      {"cut before the frame header", FirstBytes(colour, 40), false},
      {"four components (CMYK)", fourComponents, true},
      {"overfull Huffman table", WithOverfullHuffmanTable(colour), false, "Huffman table"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.label);
    Decoding web(DecodeJpegWithStb, refusal.bytes);
    EXPECT_FALSE(web.decoded);
    EXPECT_EQ(web.picture.pixels, nullptr);
    ASSERT_NE(web.error, nullptr);
    EXPECT_STRNE(web.error, "");
    EXPECT_NE(std::string(web.error).find(refusal.errorSays), std::string::npos) << web.error;
    std::printf("%-28s refused: %s\n", refusal.label, web.error);
    Decoding native(DecodeJpeg, refusal.bytes);
    EXPECT_EQ(native.decoded, refusal.nativeDecodes);
  }
}

// A comment segment right after the start marker.
std::vector<unsigned char> WithComment(std::vector<unsigned char> bytes, const std::vector<unsigned char>& text) {
  constexpr size_t kAfterStartMarker = 2;
  size_t length = text.size() + 2;
  std::vector<unsigned char> segment = {0xFF, 0xFE, static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length & 0xFF)};
  segment.insert(segment.end(), text.begin(), text.end());
  bytes.insert(bytes.begin() + kAfterStartMarker, segment.begin(), segment.end());
  return bytes;
}

// damage tells a file without its end marker, as libjpeg-turbo's warning
// does, and nothing else. A file cut inside its picture data is decoded
// still, and its rows before the cut are the file's.
TEST(JpegDecodeStb, SaysDamagedWhenTheFileIsCutShort) {
  std::vector<unsigned char> whole = MakeJpeg({"colour", 160, 120, 3, 92});
  ASSERT_FALSE(whole.empty());
  std::vector<unsigned char> cut = FirstBytes(whole, whole.size() * 6 / 10);
  const std::vector<unsigned char> kEndMarkerBytes = {'x', 0xFF, 0xD9, 'y'};
  struct DamageCase {
    const char* label;
    std::vector<unsigned char> bytes;
    bool damaged;
  };
  std::vector<unsigned char> trailing = whole;
  trailing.insert(trailing.end(), {0x00, 0x12, 0xFF, 0x34});
  const DamageCase cases[] = {
      {"cut at 60 %", cut, true},
      {"cut, end marker's bytes in a comment", WithComment(cut, kEndMarkerBytes), true},
      {"whole, bytes after the end", trailing, false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.label);
    Decoding native(DecodeJpeg, c.bytes);
    Decoding web(DecodeJpegWithStb, c.bytes);
    ASSERT_TRUE(native.decoded);
    ASSERT_TRUE(web.decoded) << web.error;
    ASSERT_TRUE(SameLayout(native.picture, web.picture));
    EXPECT_EQ(native.picture.damage != nullptr, c.damaged);
    EXPECT_EQ(web.picture.damage != nullptr, c.damaged);
    // The pattern spreads the bytes evenly over the rows, so the first
    // third of them lies well before the cut.
    ChannelDifference top = Compare(native.picture, web.picture, web.picture.height / 3);
    std::printf("%-38s damage: %s; top third: largest channel difference %d, mean %.3f\n", c.label,
                web.picture.damage ? web.picture.damage : "none", top.largest, top.mean);
    EXPECT_LE(top.largest, kLargestChannelDifference);
    EXPECT_LE(top.mean, kMeanChannelDifference);
  }
}

}  // namespace
