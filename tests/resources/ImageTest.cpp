/*
 * Exercises picture loading, the reference-counted image cache and JPEG saving on pictures made on
 * the spot. Files go into the data folder of a TempDir, LoadImage finds them by bare name, and the
 * helpers walk the linked list from ImageCache() to see what is still held. That list is shared by
 * the tests of one process, so checks for an empty list or an exact count depend on what earlier
 * code released. Messages are checked by capturing stderr around a load. A saved file is read back
 * twice, its header through libjpeg and its pixels through DecodeJpeg.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <string>

#include "support/TempDir.h"
#include "TestPictures.h"
#include "resources/Image.h"

namespace {

// Compares addresses and never dereferences the wanted pointer, so it may also be asked about an
// image that has already been released.
bool InCache(const Image* wanted) {
  for (Image* image = ImageCache(); image; image = image->next)
    if (image == wanted) return true;
  return false;
}

int CacheSize() {
  int count = 0;
  for (Image* image = ImageCache(); image; image = image->next) count++;
  return count;
}

int Occurrences(const std::string& text, const std::string& word) {
  int count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) count++;
  return count;
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest demands.
struct DecodeCase {
  const char* label;
  int width, height, channels;
  int expectedChannels, expectedColorSpace;
};

class ImageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageDecodeTest, ChannelsSizeAndTopRowFirst) {
  const DecodeCase& c = GetParam();
  TempDir dir;
  // Top half bright, bottom half dark, so the first row in memory must be bright.
  ASSERT_TRUE(WriteTestJpeg("data/pic.jpg", c.width, c.height, c.channels, [&](int, int y, unsigned char* p) {
    // Integer division puts the middle row of an odd height in the dark half: with height 5, rows
    // 0 and 1 are bright and rows 2 to 4 dark.
    unsigned char v = y < c.height / 2 ? 230 : 20;
    for (int i = 0; i < c.channels; ++i) p[i] = v;
  }));
  Image* image = LoadImage("pic.jpg", 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), c.width);
  EXPECT_EQ(image->Height(), c.height);
  EXPECT_EQ(image->Channels(), c.expectedChannels);
  EXPECT_EQ(image->record->colorSpace, c.expectedColorSpace);
  EXPECT_STREQ(image->name, "pic.jpg");
  const unsigned char* first = image->Pixels();
  // Rows are expected to follow each other without padding. For the 3 × 5 colour case the last row
  // starts at byte 4 * 3 * 3 = 36; rows padded to four bytes would put it at 48.
  const unsigned char* last = image->Pixels() + static_cast<size_t>(c.height - 1) * c.width * c.expectedChannels;
  EXPECT_GT(first[0], 200);
  EXPECT_LT(last[0], 50);
  ReleaseImage(image);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageDecodeTest,
                         ::testing::Values(DecodeCase{"grey", 16, 16, 1, 1, kColorSpaceGrey},
                                           DecodeCase{"colour", 32, 16, 3, 3, kColorSpaceRgb},
                                           DecodeCase{"fourChannel", 16, 8, 4, 4, kColorSpaceRgba},
                                           DecodeCase{"oddColour", 3, 5, 3, 3, kColorSpaceRgb},
                                           DecodeCase{"oddGrey", 1, 7, 1, 1, kColorSpaceGrey}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImageTest, ColourPixelsAreRedGreenBlue) {
  TempDir dir;
  ASSERT_TRUE(WriteTestJpeg("data/rgb.jpg", 16, 16, 3, SolidRgb(220, 120, 30)));
  Image* image = LoadImage("rgb.jpg", 1);
  ASSERT_NE(image, nullptr);
  // Row 8, column 8, at byte (8 * 16 + 8) * 3 = 408. JPEG is lossy, hence the tolerance of 4 per
  // channel.
  const unsigned char* p = image->Pixels() + (8 * 16 + 8) * 3;
  EXPECT_NEAR(p[0], 220, 4);
  EXPECT_NEAR(p[1], 120, 4);
  EXPECT_NEAR(p[2], 30, 4);
  ReleaseImage(image);
}

TEST(ImageTest, SharedReferencesAreCountedAndTheLastReleaseUnlinks) {
  TempDir dir;
  ASSERT_TRUE(WriteTestJpeg("data/loading.jpg", 8, 8, 1, SolidGrey(100)));
  Image* first = LoadImage("loading.jpg", 1);
  Image* second = LoadImage("loading.jpg", 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->refCount, 2);
  // Both pointers name one image, so this release only lowers the count from 2 to 1, and first
  // stays usable until its own release.
  ReleaseImage(second);
  EXPECT_EQ(first->refCount, 1);
  EXPECT_TRUE(InCache(first));
  ReleaseImage(first);
  EXPECT_EQ(ImageCache(), nullptr);
}

TEST(ImageTest, LookupIgnoresCaseAndUnsharedLoadsDecodeAgain) {
  TempDir dir;
  ASSERT_TRUE(WriteTestJpeg("data/loading.jpg", 8, 8, 1, SolidGrey(100)));
  Image* original = LoadImage("loading.jpg", 1);
  Image* capitals = LoadImage("LOADING.JPG", 1);
  EXPECT_EQ(capitals, original);
  Image* separate = LoadImage("loading.jpg", 0);
  ASSERT_NE(separate, nullptr);
  EXPECT_NE(separate, original);
  EXPECT_EQ(separate->refCount, 1);
  // An unshared load is linked into the cache as well, as an entry of its own under the same name.
  EXPECT_EQ(CacheSize(), 2);
  // The separate image is linked after the first, so shared lookups keep
  // finding the first one.
  EXPECT_EQ(LoadImage("Loading.jpg", 1), original);
  // Three shared loads returned this image: the first, the one in capitals and the one just above.
  // The unshared load added nothing to its count.
  EXPECT_EQ(original->refCount, 3);
  RetainImage(separate);
  EXPECT_EQ(separate->refCount, 2);
  ReleaseImage(separate);
  // The retain raised the count to 2, so it takes this second release to unlink the image. From
  // here on separate may only be compared, not read.
  ReleaseImage(separate);
  EXPECT_FALSE(InCache(separate));
  EXPECT_TRUE(InCache(original));
}

TEST(ImageTest, CreateImageIsUnnamedAndNeverFoundByLookup) {
  Image* image = CreateImage(512, 512, 3, true);
  ASSERT_NE(image->Pixels(), nullptr);
  EXPECT_EQ(image->name, nullptr);
  EXPECT_EQ(image->refCount, 1);
  EXPECT_EQ(image->Width() * image->Height() * image->Channels(), 786432);
  EXPECT_TRUE(InCache(image));
  // The unnamed image is linked during this lookup, so the search has to get past a null name
  // without matching it.
  EXPECT_EQ(LoadImage("", 1), nullptr);
  // With false as the last argument the image has its size but no pixel memory, and ReleaseImage
  // must accept it in that state.
  Image* empty = CreateImage(64, 64, 1, false);
  EXPECT_EQ(empty->Pixels(), nullptr);
  ReleaseImage(empty);
  ReleaseImage(image);
  EXPECT_EQ(ImageCache(), nullptr);
}

TEST(ImageTest, MissingFileGivesNullAndLeavesNothingBehind) {
  TempDir dir;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadImage("nowhere.jpg", 1), nullptr);
  // A missing file is silent, unlike one that exists but cannot be decoded, which gets a message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ImageCache(), nullptr);
}

TEST(ImageTest, UndecodableFilesGiveNullAndOneMessageNamingThem) {
  TempDir dir;
  dir.Write("data/text.jpg", "this is not a picture");
  dir.Write("data/empty.jpg", "");
  ASSERT_TRUE(WriteTestJpeg("data/whole.jpg", 64, 64, 3, SolidRgb(10, 200, 10)));
  // A JPEG cut off after its header.
  std::vector<unsigned char> whole = ReadFileBytes("data/whole.jpg");
  dir.Write("data/cut.jpg", std::string(whole.begin(), whole.begin() + 20));
  // A header claiming 60000 × 60000 pixels is refused before any decoding.
  std::vector<unsigned char> huge = whole;
  // Looks for the baseline frame header, marker FF C0. After the marker come two bytes of length
  // and one of precision, then height at i + 5 and width at i + 7, both high byte first: 0xEA60 =
  // 234 * 256 + 96 = 60000. The bound i + 8 keeps the last byte written inside the file.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  }
  dir.Write("data/huge.jpg", std::string(huge.begin(), huge.end()));
  for (const char* name : {"text.jpg", "empty.jpg", "cut.jpg", "huge.jpg"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadImage(name, 1), nullptr) << name;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(said, name), 1) << said;
    // One newline means one line of output, so a decoder's own complaint beside the message would
    // fail here.
    EXPECT_EQ(Occurrences(said, "\n"), 1) << said;
  }
  // A failed decode must not leave a half-built entry in the list.
  EXPECT_EQ(ImageCache(), nullptr);
}

// Several events naming one broken file hear of it once; after everything
// is freed (a reload), a file still broken is said again.
TEST(ImageTest, ABrokenFileIsSaidOnceUntilTheCacheEmpties) {
  TempDir dir;
  dir.Write("data/text.jpg", "this is not a picture");
  ASSERT_TRUE(WriteTestJpeg("data/whole.jpg", 8, 8, 3, SolidRgb(10, 200, 10)));
  // Holding an intact picture keeps the cache from being empty between the failed loads; the
  // memory of what was already said lasts only that long.
  Image* held = LoadImage("whole.jpg", 1);
  ASSERT_NE(held, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadImage("text.jpg", 1), nullptr);
  EXPECT_EQ(LoadImage("TEXT.JPG", 1), nullptr);
  // Neither other capitals nor an unshared load makes it a new file, so three failures give one
  // line.
  EXPECT_EQ(LoadImage("text.jpg", 0), nullptr);
  EXPECT_EQ(Occurrences(testing::internal::GetCapturedStderr(), "\n"), 1);
  // Releasing the held picture empties the cache, which makes the next failure be reported afresh.
  ReleaseImage(held);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadImage("text.jpg", 1), nullptr);
  EXPECT_EQ(Occurrences(testing::internal::GetCapturedStderr(), "text.jpg"), 1);
}

// A JPEG cut short in its scan still decodes (the missing rows grey), but the
// user hears which picture is damaged, once; a whole one says nothing.
TEST(ImageTest, APictureCutShortIsShownAndNamedOnce) {
  TempDir dir;
  // The varied pattern gives the scan many bytes, so that half the file ends inside the scan and
  // not in the header. With x up to 63 and y up to 255, x * 4 and y fit a byte; only x * y needs
  // the mask.
  ASSERT_TRUE(WriteTestJpeg("data/whole.jpg", 64, 256, 3, [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x * 4);
    p[1] = static_cast<unsigned char>(y);
    p[2] = static_cast<unsigned char>((x * y) & 255);
  }));
  std::vector<unsigned char> whole = ReadFileBytes("data/whole.jpg");
  dir.Write("data/half.jpg", std::string(whole.begin(), whole.begin() + whole.size() / 2));

  testing::internal::CaptureStderr();
  Image* intact = LoadImage("whole.jpg", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  Image* half = LoadImage("half.jpg", 1);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(half, nullptr);
  // The size comes from the header, which survived the cut, so it is the full one despite the
  // missing rows.
  EXPECT_EQ(half->Width(), 64);
  EXPECT_EQ(half->Height(), 256);
  EXPECT_EQ(Occurrences(said, "\"half.jpg\""), 1) << said;
  EXPECT_EQ(Occurrences(said, "damaged"), 1) << said;
  EXPECT_EQ(Occurrences(said, "\n"), 1) << said;
  ReleaseImage(half);
  ReleaseImage(intact);
}

// Reads the header of a written JPEG with libjpeg itself.
struct JpegHeader {
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
  int lumaH = 0, lumaV = 0, chromaH = 0, chromaV = 0;
};

// Needs a valid JPEG with at least two components: comp_info[1] is read unconditionally, and
// libjpeg's standard error handler ends the process on a fatal error. The pixels are not decoded,
// and jpeg_color_space is the space stored in the file, not the one a decoder would output.
JpegHeader ReadHeader(const std::vector<unsigned char>& bytes) {
  JpegHeader header;
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  header.width = info.image_width;
  header.height = info.image_height;
  header.components = info.num_components;
  header.colorSpace = info.jpeg_color_space;
  header.lumaH = info.comp_info[0].h_samp_factor;
  header.lumaV = info.comp_info[0].v_samp_factor;
  header.chromaH = info.comp_info[1].h_samp_factor;
  header.chromaV = info.comp_info[1].v_samp_factor;
  // Frees comp_info too, so the sampling factors have to be copied out before this.
  jpeg_destroy_decompress(&info);
  return header;
}

TEST(ImageTest, SaveJpegWritesUprightYCbCrWithHalvedChroma) {
  TempDir dir;
  // Rows stored bottom-up: the first stored row is the picture's bottom.
  Image* image = MakeImage(32, 16, 3, [](int, int y, unsigned char* p) {
    bool bottom = y < 8;
    p[0] = bottom ? 0 : 250;
    p[1] = 0;
    p[2] = bottom ? 250 : 0;
  });
  // A negative height marks the rows as stored bottom-up. SaveJpeg must write them in reverse and
  // put 16, not -16, in the header.
  image->record->height = -16;
  EXPECT_EQ(SaveJpeg(image, "shot.jpg"), 1);
  std::vector<unsigned char> bytes = ReadFileBytes("shot.jpg");
  ASSERT_FALSE(bytes.empty());
  JpegHeader header = ReadHeader(bytes);
  EXPECT_EQ(header.width, 32);
  EXPECT_EQ(header.height, 16);
  EXPECT_EQ(header.components, 3);
  EXPECT_EQ(header.colorSpace, JCS_YCbCr);
  // Luma factors of 2 × 2 against 1 × 1 for chroma mean that chroma has half the resolution in
  // both directions.
  EXPECT_EQ(header.lumaH, 2);
  EXPECT_EQ(header.lumaV, 2);
  EXPECT_EQ(header.chromaH, 1);
  EXPECT_EQ(header.chromaV, 1);

  JpegPicture decoded;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), &decoded));
  EXPECT_GT(decoded.pixels[0], 200);  // top row red
  EXPECT_LT(decoded.pixels[2], 50);
  // The last of 16 rows starts at byte 15 * 32 * 3 = 1440. Had the rows not been reversed, blue
  // would be on top and red here.
  const unsigned char* bottom = decoded.pixels + 15 * 32 * 3;
  EXPECT_LT(bottom[0], 50);  // bottom row blue
  EXPECT_GT(bottom[2], 200);
  // The decoded pixels belong to the caller and are released with free, not through ReleaseImage.
  std::free(decoded.pixels);
  ReleaseImage(image);
}

TEST(ImageTest, SaveJpegWithoutPixelDescriptionWritesNothing) {
  TempDir dir;
  Image* bare = new Image();
  // This image comes from neither LoadImage nor CreateImage, so its one reference is set by hand
  // for the release below to give back.
  bare->refCount = 1;
  EXPECT_EQ(SaveJpeg(bare, "bare.jpg"), 0);
  EXPECT_TRUE(ReadFileBytes("bare.jpg").empty());
  ReleaseImage(bare);
  // Releasing null is allowed and does nothing.
  ReleaseImage(nullptr);
  EXPECT_EQ(ImageCache(), nullptr);
}

}  // namespace
