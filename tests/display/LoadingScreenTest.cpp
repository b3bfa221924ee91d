/*
 * Checks the loading screen's angle as plain arithmetic, then draws real frames in an OpenGL test
 * window and reads pixels back. The drawing tests write their pictures into a temporary directory
 * first, because PrepareLoadingScreen loads them; DrawLoadingFrame follows, and
 * ReleaseLoadingScreen ends each test. Probes at and around the expected places show how far the
 * bar has turned and where the pictures sit.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "core/LoadingScreen.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// The angle is 180 × (done + progress) / total: progress 0.5 with 1 of 4 done gives 67.5 degrees.
struct AngleCase {
  float progress, done, total, degrees;
};

TEST(LoadingAngleTest, HalfATurnOverTheLoading) {
  const AngleCase cases[] = {{0, 0, 3, 0}, {1, 0, 3, 60}, {1, 2, 3, 180}, {0.5f, 1, 4, 67.5f}, {0.25f, 0, 1, 45}};
  for (const AngleCase& c : cases)
    EXPECT_FLOAT_EQ(LoadingAngle(c.progress, c.done, c.total), c.degrees) << c.progress << " " << c.done << " " << c.total;
}

// The limits are wide because JPEG and the turned picture's edges alter the colours slightly.
bool IsGreen(const Rgb& c) { return c.g > 150 && c.r < 100 && c.b < 100; }
bool IsBlack(const Rgb& c) { return c.r < 40 && c.g < 40 && c.b < 40; }

// "loading.jpg": 256 × 128, black with a green bar 16 pixels high along the
// right half of its middle row, so the bar points along the turned x axis.
void WriteLoadingPictures(const TempDir& dir, bool withTitle) {
  (void)dir;
  // The bar's rows 56 to 71 lie evenly about the middle, so it turns about its own axis.
  ASSERT_TRUE(WriteTestJpeg("data/loading.jpg", 256, 128, 3, [](int x, int y, unsigned char* p) {
    bool bar = x >= 128 && y >= 56 && y < 72;
    p[0] = 0;
    p[1] = bar ? 230 : 0;
    p[2] = 0;
  }));
  if (withTitle) {
    ASSERT_TRUE(WriteTestJpeg("data/loading_titre.jpg", 200, 50, 3, SolidRgb(240, 240, 240)));
  }
}

class LoadingFrameTest : public GLTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(LoadingFrameTest, TheBarPointsAlongTheAngle) {
  const AngleCase& c = GetParam();
  TempDir dir;
  WriteLoadingPictures(dir, false);
  PrepareLoadingScreen();
  DrawLoadingFrame(c.progress, c.done, c.total);
  // Screen space has y downwards, so a positive angle turns clockwise on screen.
  auto probe = [&](float degrees, float radius) {
    float a = degrees * static_cast<float>(M_PI) / 180.0f;
    return ReadPixel(static_cast<int>(std::lround(320 + radius * std::cos(a))),
                     static_cast<int>(std::lround(240 + radius * std::sin(a))));
  };
  // At radius 90, 9 degrees to either side is about 14 pixels off the axis, outside the bar's half
  // height of 8. The opposite point is black because the bar fills only the right half.
  EXPECT_TRUE(IsGreen(probe(c.degrees, 90))) << probe(c.degrees, 90);
  EXPECT_TRUE(IsBlack(probe(c.degrees + 9, 90))) << probe(c.degrees + 9, 90);
  EXPECT_TRUE(IsBlack(probe(c.degrees - 9, 90))) << probe(c.degrees - 9, 90);
  EXPECT_TRUE(IsBlack(probe(c.degrees + 180, 90))) << probe(c.degrees + 180, 90);
  ReleaseLoadingScreen();
  EXPECT_EQ(ImageCache(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Angles, LoadingFrameTest,
                         ::testing::Values(AngleCase{0, 0, 3, 0}, AngleCase{1, 0, 3, 60},
                                           AngleCase{0.5f, 1, 4, 67.5f}, AngleCase{1, 2, 3, 180}));

TEST_F(GLTest, PicturesSitAtTheCentreAndInTheBottomRightCorner) {
  TempDir dir;
  WriteLoadingPictures(dir, true);
  PrepareLoadingScreen();
  // Angle 0, so the picture is unturned and its edges can be probed directly.
  DrawLoadingFrame(0, 0, 2);
  // The loading picture spans (192, 176) to (448, 304); its bar is at rows 232 to 247.
  EXPECT_TRUE(IsGreen(ReadPixel(446, 240))) << ReadPixel(446, 240);
  EXPECT_TRUE(IsBlack(ReadPixel(451, 240))) << ReadPixel(451, 240);
  // The title covers (440, 430) to (640, 480).
  EXPECT_TRUE(Near(ReadPixel(441, 431), Rgb{240, 240, 240}, 6)) << ReadPixel(441, 431);
  EXPECT_TRUE(Near(ReadPixel(639, 479), Rgb{240, 240, 240}, 6)) << ReadPixel(639, 479);
  EXPECT_TRUE(IsBlack(ReadPixel(438, 431))) << ReadPixel(438, 431);
  // Two pixels above the title, whose top is 480 - 50 = 430.
  EXPECT_TRUE(IsBlack(ReadPixel(441, 428))) << ReadPixel(441, 428);
  ReleaseLoadingScreen();
}

TEST_F(GLTest, WithoutPicturesTheFrameIsBlackAndEachMissingFileNamedOnce) {
  TempDir dir;
  testing::internal::CaptureStderr();
  PrepareLoadingScreen();
  std::string said = testing::internal::GetCapturedStderr();
  // One line for each missing file, and nothing else.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_NE(said.find("\"loading.jpg\""), std::string::npos) << said;
  EXPECT_NE(said.find("\"loading_titre.jpg\""), std::string::npos) << said;
  // Paints the window white first, so black pixels prove that the frame itself clears it.
  draw::ClearColor(1, 1, 1, 1);
  draw::Clear(draw::ClearBuffers::Color);
  DrawLoadingFrame(0.5f, 0, 1);
  EXPECT_EQ(ReadPixel(320, 240), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(600, 470), (Rgb{0, 0, 0}));
  ReleaseLoadingScreen();
}

}  // namespace
