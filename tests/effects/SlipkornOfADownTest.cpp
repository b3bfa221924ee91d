/*
 * Checks an effect that flashes a black silhouette of a picture over the screen while fading out
 * over its event. Whether a frame flashes depends on a random draw seeded with the time, and the
 * opacity depends on the progress through the event; both are tested as plain functions first. The
 * drawn tests then combine them on a white screen, where the remaining grey level reveals the
 * opacity.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "FilmPixels.h"
#include "GeneratorFormula.h"
#include "display/draw/Draw.h"
#include "effects/SlipkornOfADown.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// Seeding with 397 draws 1335 and with 398 draws 1338, which opens the burst. At 497 the draw is
// 1661, and at 498 it is 1664, which wraps to 0 and ends it.
struct FlashCase {
  int t;
  bool flashes;  // first draw after seeding with t, mod 1664, above 1337
};

class SlipkornFlashTest : public ::testing::TestWithParam<FlashCase> {};

TEST_P(SlipkornFlashTest, DecidedByTheFirstDrawAfterSeeding) {
  const FlashCase& c = GetParam();
  EXPECT_EQ(SlipkornFlashes(c.t), c.flashes);
  GeneratorFormula draws(static_cast<unsigned>(c.t));
  // The listed answer is checked against the written-out formula too, so a wrong table entry
  // cannot pass unnoticed.
  EXPECT_EQ(draws.Next() % 1664 > 1337, c.flashes);
}

// The first draw grows by about 3.27 per millisecond, so flashes come in
// bursts of about 100 ms every 510 ms: 398-497, 908-1007, 1418-1516, ...
INSTANTIATE_TEST_SUITE_P(Times, SlipkornFlashTest,
                         ::testing::Values(FlashCase{0, false}, FlashCase{397, false}, FlashCase{398, true},
                                           FlashCase{450, true}, FlashCase{497, true}, FlashCase{498, false},
                                           FlashCase{700, false}, FlashCase{908, true}, FlashCase{1516, true},
                                           FlashCase{1517, false}));

struct OpacityCase {
  float p;
  float opacity;  // cos(p × pi / 2), worked out by hand
};

class SlipkornOpacityTest : public ::testing::TestWithParam<OpacityCase> {};

TEST_P(SlipkornOpacityTest, QuarterCosineOverTheEvent) {
  EXPECT_NEAR(SlipkornOpacity(GetParam().p), GetParam().opacity, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Progress, SlipkornOpacityTest,
                         ::testing::Values(OpacityCase{0, 1}, OpacityCase{0.25f, 0.9238795f},
                                           OpacityCase{0.5f, 0.7071068f}, OpacityCase{2.0f / 3, 0.5f},
                                           OpacityCase{1, 0}));

// ---- Drawn frames ----

constexpr int kBurst = 450;    // inside the burst from 398 to 497
// Seeding with 700 draws 2324, which is 660 mod 1664 and below the limit; 450 draws 1508.
constexpr int kBetween = 700;  // between bursts

class SlipkornDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    slipkorn.Init();
  }
  void TearDown() override {
    slipkorn.Free();
    GLTest::TearDown();
  }

  // A bright square from (200, 100) to (400, 300) on a dark 640 × 480 picture.
  static void WritePicture() {
    // The picture has the size of the screen, so the square's picture coordinates are also its
    // screen coordinates.
    ASSERT_TRUE(WriteTestJpeg("data/pic_ploquill.jpg", 640, 480, 3, [](int x, int y, unsigned char* p) {
      p[0] = p[1] = p[2] = x >= 200 && x < 400 && y >= 100 && y < 300 ? 255 : 0;
    }));
  }

  TempDir dir;
  SlipkornOfADownEffect slipkorn;
};

struct FrameCase {
  const char* label;
  int t;
  int start;      // of the event, lasting 1000 ms
  int inside;     // expected grey level inside the square on white
};

// The flash follows the absolute time and the fade follows the time since start. burstHalfWay
// therefore starts at -50: 450 stays inside the burst while the progress is 0.5, and 255 × (1 -
// 0.7071) leaves 75.
class SlipkornFrameTest : public SlipkornDrawTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SlipkornFrameTest, BlackSilhouetteOnlyOnFlashFrames) {
  const FrameCase& c = GetParam();
  WritePicture();
  slipkorn.AddEvent(c.start, 1000, 0, nullptr);
  ASSERT_FLOAT_EQ(slipkorn.Load(), 1.0f);
  ClearScreen(1, 1, 1);
  slipkorn.Render(c.t, slipkorn.events);
  EXPECT_PRED3(Near, ReadPixel(300, 200), (Rgb{c.inside, c.inside, c.inside}), 2);
  // Four pixels inside the corner, which pins down the placement while keeping clear of the blur
  // JPEG compression leaves at the edge.
  EXPECT_PRED3(Near, ReadPixel(204, 104), (Rgb{c.inside, c.inside, c.inside}), 2);
  EXPECT_EQ(ReadPixel(100, 200), (Rgb{255, 255, 255}));
  EXPECT_EQ(ReadPixel(300, 400), (Rgb{255, 255, 255}));
  // The state must be handed on like this on frames without a flash as well.
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::DepthTest));
}

// White under black at opacity o leaves 255 × (1 − o).
INSTANTIATE_TEST_SUITE_P(Frames, SlipkornFrameTest,
                         ::testing::Values(FrameCase{"burstAtStart", kBurst, kBurst, 0},
                                           FrameCase{"burstHalfWay", kBurst, kBurst - 500, 75},
                                           FrameCase{"betweenBursts", kBetween, kBetween, 255}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SlipkornDrawTest, MissingPictureIsNamedOnceAndNothingFlashes) {
  // At the event's start inside a burst the silhouette would be fully opaque, so anything drawn
  // would pull the mean below 255.
  slipkorn.AddEvent(kBurst, 1000, 0, nullptr);
  testing::internal::CaptureStderr();
  slipkorn.Load();
  slipkorn.Load();
  ClearScreen(1, 1, 1);
  slipkorn.Render(kBurst, slipkorn.events);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("pic_ploquill.jpg"), std::string::npos) << said;
  EXPECT_EQ(MeanBrightness(0, 0, 640, 480), 255);
}

}  // namespace
