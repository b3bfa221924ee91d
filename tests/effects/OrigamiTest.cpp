#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "ReferenceRandom.h"
#include "display/draw/Draw.h"
#include "effects/origami.h"
#include "display/Texture.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

const double kPi = 3.14159265358979;

// The progress just past the moment sin(p × π/2) × n reaches the value.
float PastStep(double value, int n) { return static_cast<float>(std::asin(value / n) / (kPi / 2) + 0.002); }

// The k-th draw after seeding with 51, modulo 25.
unsigned TiltSeed(int k) {
  ReferenceRandom r(51);
  int value = 0;
  for (int i = 0; i < k; ++i) value = r.Mod(25);
  return static_cast<unsigned>(value);
}

struct FoldCase {
  const char* label;
  float p;
  int steps;
  bool reverse;
  int step;
  float squeeze;
};
void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.label; }


class OrigamiFoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(OrigamiFoldTest, StepSqueezeTiltAndSeed) {
  const FoldCase& c = GetParam();
  OrigamiFold fold = OrigamiFoldAt(c.p, c.steps, c.reverse);
  EXPECT_EQ(fold.step, c.step);
  EXPECT_FLOAT_EQ(fold.squeeze, c.squeeze);
  EXPECT_FLOAT_EQ(fold.tilt, 1 - c.squeeze);
  EXPECT_EQ(fold.seed, TiltSeed(c.step));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OrigamiFoldTest,
    ::testing::Values(FoldCase{"forwardStep1", PastStep(1, 5), 5, false, 1, 0.0f},
                      FoldCase{"forwardStep2", PastStep(2, 5), 5, false, 2, 0.25f},
                      FoldCase{"forwardStep3", PastStep(3, 5), 5, false, 3, 0.5f},
                      FoldCase{"forwardStep4", PastStep(4, 5), 5, false, 4, 0.75f},
                      FoldCase{"forwardNearEnd", 0.999f, 5, false, 4, 0.75f},
                      FoldCase{"reverseAtStart", 0.0f, 5, true, 4, 0.75f},
                      FoldCase{"reverseStep3", PastStep(1, 5), 5, true, 3, 0.5f},
                      FoldCase{"reverseStep1", PastStep(3, 5), 5, true, 1, 0.0f},
                      // Before the first step: the first step's fold.
                      FoldCase{"forwardAtStart", 0.0f, 5, false, 1, 0.0f},
                      FoldCase{"reverseAtEnd", 0.999f, 5, true, 1, 0.0f},
                      FoldCase{"twoSteps", 0.9f, 2, false, 1, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// Step counts far above what a fold can show apart still fold as the plain
// replay of every step would: squeeze and tilt of step k - 1 of N - 1, and
// the seed from the k-th draw after seeding with 51.
TEST(OrigamiFold, ManyStepsFoldAsEveryStepReplayed) {
  for (int steps : {2000, 1000000}) {
    for (float p : {0.1f, 0.37f, 0.8f, 0.95f}) {
      for (bool reverse : {false, true}) {
        OrigamiFold fold = OrigamiFoldAt(p, steps, reverse);
        double reached = std::sin(p * kPi / 2) * steps;
        double expectedStep = reverse ? steps - reached - 1 : reached;
        EXPECT_NEAR(fold.step, expectedStep, 1.0) << steps << " steps at " << p;
        float squeeze = static_cast<float>(fold.step - 1) / static_cast<float>(steps - 1);
        EXPECT_FLOAT_EQ(fold.squeeze, squeeze) << steps << " steps at " << p;
        EXPECT_FLOAT_EQ(fold.tilt, 1 - squeeze);
        EXPECT_EQ(fold.seed, TiltSeed(fold.step)) << steps << " steps at " << p;
      }
    }
  }
}

TEST(OrigamiFold, FewerThanTwoStepsIsFlat) {
  for (int steps : {1, 0, -3}) {
    OrigamiFold fold = OrigamiFoldAt(0.5f, steps, false);
    EXPECT_EQ(fold.squeeze, 1.0f) << steps;
    EXPECT_EQ(fold.tilt, 0.0f) << steps;
  }
}

// Each pixel says where it is: red and green the low bytes of x and y, blue
// their high bytes.
void Encode(int x, int y, unsigned char* p) {
  p[0] = static_cast<unsigned char>(x & 255);
  p[1] = static_cast<unsigned char>(y & 255);
  p[2] = static_cast<unsigned char>(((x >> 8) << 4) | (y >> 8));
}

void Decode(const Rgb& c, int* x, int* y) {
  *x = c.r | ((c.b >> 4) << 8);
  *y = c.g | ((c.b & 15) << 8);
}

class OrigamiRenderTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    origami.Init();
    // In the cache under its name, as a loaded file would be: exact pixels.
    picture = MakeImage(640, 480, 3, Encode);
    picture->name = "fold.jpg";
  }
  void TearDown() override {
    origami.Free();
    ReleaseImage(picture);
    GLTest::TearDown();
  }
  OrigamiEvent* AddAndLoad(const char* params) {
    line = params;
    origami.AddEvent(1000, 1000, 0, line.data());
    while (origami.Load() < 1.0f) {
    }
    return static_cast<OrigamiEvent*>(origami.events);
  }
  void RenderOnBlack(int t, OrigamiEvent* event) {
    draw::ClearColor(0, 0, 0, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
    origami.Render(t, event);
  }
  TempDir dir;
  OrigamiEffect origami;
  Image* picture = nullptr;
  std::string line;
};

TEST_F(OrigamiRenderTest, FirstStepLaysTheBandsOnTheMidlineTilted) {
  OrigamiEvent* event = AddAndLoad("fold.jpg nomask.jpg 5 0");
  ASSERT_EQ(event->picture, picture);
  RenderOnBlack(1000 + 200, event);  // k = 1
  // The last band (rows 384 to 480) lies on top. Its picture row 432 is 48
  // rows into its first tile piece, whose top goes to y = 240; the band
  // turns about (320, 432) by the fifth tilt drawn from the step's seed.
  ReferenceRandom r(TiltSeed(1));
  int draw = 0;
  for (int band = 0; band < 5; ++band) draw = r.Mod(25);
  double angle = (12 - draw) * kPi / 180;
  double localY = 240 - 432 + 48;
  double sx = 320 - localY * std::sin(angle);
  double sy = 432 + localY * std::cos(angle);
  int x, y;
  Decode(ReadPixel(static_cast<int>(sx), static_cast<int>(sy)), &x, &y);
  EXPECT_NEAR(x, 320, 2);
  EXPECT_NEAR(y, 432, 2);
  // Above every band's reach the screen stays black.
  EXPECT_EQ(ReadPixel(320, 20), (Rgb{0, 0, 0}));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Texture2D));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
}

TEST_F(OrigamiRenderTest, StepCountBelowTwoShowsThePictureInPlace) {
  testing::internal::CaptureStderr();
  OrigamiEvent* event = AddAndLoad("fold.jpg nomask.jpg 1 0");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("below 2"), std::string::npos) << said;
  RenderOnBlack(1500, event);
  for (auto [px, py] : {std::pair{10, 10}, std::pair{320, 240}, std::pair{600, 100}, std::pair{130, 470}}) {
    int x, y;
    Decode(ReadPixel(px, py), &x, &y);
    EXPECT_NEAR(x, px, 1) << px << ", " << py;
    EXPECT_NEAR(y, py, 1) << px << ", " << py;
  }
}

TEST_F(OrigamiRenderTest, MissingPictureIsSaidOnceAndNothingDrawn) {
  OrigamiEvent* event = AddAndLoad("gone.jpg nomask.jpg 5 0");
  testing::internal::CaptureStderr();
  RenderOnBlack(1500, event);
  RenderOnBlack(1600, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("gone.jpg"), std::string::npos) << said;
  EXPECT_EQ(ReadPixel(320, 240), (Rgb{0, 0, 0}));
}

}  // namespace
