#include "display/PictureFit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

std::ostream& operator<<(std::ostream& out, const PictureRect& r) {
  return out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}

namespace {

// Where the 640 x 480 picture lands, counted from the window's top left.
TEST(PictureFitTest, FitsTheWindowWithTheAspectKeptAndCentred) {
  struct FitCase {
    int windowWidth, windowHeight;
    PictureRect expected;
  };
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},         // the picture's own size
      {1920, 1080, {240, 0, 1440, 1080}},   // wide: bars left and right
      {1080, 1920, {0, 555, 1080, 810}},    // tall: bars above and below
      {3840, 2160, {480, 0, 2880, 2160}},
      {500, 500, {0, 62, 500, 375}},        // the odd bar row goes below
      {1, 1, {0, 0, 1, 1}},                 // never smaller than a pixel
      {1000, 500, {166, 0, 667, 500}},      // 666.7 rounds to 667
      {0, 480, {0, 0, 0, 0}},               // no window area, no picture
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(FitPicture(c.windowWidth, c.windowHeight), c.expected) << c.windowWidth << " x " << c.windowHeight;
}

// Reducing averages the pixels each target pixel covers; the same size copies.
TEST(PictureFitTest, ResamplingAveragesWhatEachPixelCovers) {
  // 4 x 2: a black and white checker of 2 x 1 blocks, and a red column.
  const std::vector<unsigned char> source = {
      0, 0, 0, 255, 255, 255, 255, 0, 0, 10, 20, 30,
      255, 255, 255, 0, 0, 0, 255, 0, 0, 30, 40, 50,
  };
  std::vector<unsigned char> half(2 * 1 * 3);
  ResampleRgb(source.data(), 4, 2, half.data(), 2, 1);
  EXPECT_EQ(half, (std::vector<unsigned char>{128, 128, 128, 138, 15, 20}));

  std::vector<unsigned char> same(source.size());
  ResampleRgb(source.data(), 4, 2, same.data(), 4, 2);
  EXPECT_EQ(same, source);
}

// A picture laid into a larger frame: enlarged in its place, black around,
// a flat picture stays flat (the enlargement makes up no colours).
TEST(PictureFitTest, PlacingEnlargesIntoTheFittingRectangleWithBlackBars) {
  const int pictureWidth = 4, pictureHeight = 3, frameWidth = 16, frameHeight = 6;  // the picture lands 8 x 6 at x = 4
  std::vector<unsigned char> picture(pictureWidth * pictureHeight * 3);
  for (size_t i = 0; i < picture.size(); i += 3) picture[i] = 200, picture[i + 1] = 100, picture[i + 2] = 50;
  std::vector<unsigned char> frame(frameWidth * frameHeight * 3, 77);
  PlacePicture(picture.data(), pictureWidth, pictureHeight, frame.data(), frameWidth, frameHeight);
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < frameWidth; ++x) {
      const unsigned char* p = &frame[(y * frameWidth + x) * 3];
      std::vector<int> got = {p[0], p[1], p[2]};
      bool inside = x >= 4 && x < 12;
      EXPECT_EQ(got, inside ? (std::vector<int>{200, 100, 50}) : (std::vector<int>{0, 0, 0})) << x << ", " << y;
    }
}

}  // namespace

namespace {

// Each target pixel is the rounded mean of its factor x factor block, per
// channel; the blocks are taken row by row from the source's first row.
TEST(PictureFitTest, BoxFilterAveragesEachBlockOfTheLargerFrame) {
  // 4 x 2 reduced by 2 to 2 x 1: a block of black and white, a block of
  // reds and greens.
  const std::vector<unsigned char> source = {
      0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0,
      255, 255, 255, 0, 0, 1, 255, 0, 0, 0, 255, 2,
  };
  std::vector<unsigned char> reduced(2 * 1 * 3);
  ReduceRgbByBox(source.data(), 2, reduced.data(), 2, 1);
  EXPECT_EQ(reduced, (std::vector<unsigned char>{128, 128, 128, 128, 128, 1}));

  // Factor 3 over 6 x 3: the left block a ramp 0..8 (mean 4), the right one flat.
  std::vector<unsigned char> ramp(6 * 3 * 3, 50);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) ramp[(y * 6 + x) * 3 + c] = static_cast<unsigned char>(y * 3 + x + c);
  std::vector<unsigned char> one(2 * 3);
  ReduceRgbByBox(ramp.data(), 3, one.data(), 2, 1);
  EXPECT_EQ(one, (std::vector<unsigned char>{4, 5, 6, 50, 50, 50}));

  // Factor 1 copies.
  std::vector<unsigned char> same(source.size());
  ReduceRgbByBox(source.data(), 1, same.data(), 4, 2);
  EXPECT_EQ(same, source);
}

}  // namespace
