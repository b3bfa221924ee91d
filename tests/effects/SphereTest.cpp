/*
 * Checks the sphere effect from its formulas up to finished frames. Colour and alpha are compared
 * with worked values, and flake geometry is checked in plain float arrays without a window. The
 * drawn tests then take the effect through Init, AddEvent, Load and Render and read the 640 × 480
 * frame back. Their expected brightness rests on the same formulas, so a change to the hue or
 * alpha rule shows up in both places.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "effects/sphere.h"
#include "platform/Random.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// Hue is in degrees, saturation and value run from 0 to 1. With saturation 0 the hue has no
// effect: hue 200 at value 0.3 gives 0.3 in all channels.
struct HueCase {
  float hue, saturation, value;
  Rgb3 expected;
};

void PrintTo(const HueCase& c, std::ostream* out) { *out << "hsv=" << c.hue << "," << c.saturation << "," << c.value; }

class HueToColorTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(HueToColorTest, SixSectorsAndGrey) {
  const HueCase& c = GetParam();
  Rgb3 colour = HueToColor(c.hue, c.saturation, c.value);
  EXPECT_NEAR(colour.r, c.expected.r, 1e-6);
  EXPECT_NEAR(colour.g, c.expected.g, 1e-6);
  EXPECT_NEAR(colour.b, c.expected.b, 1e-6);
}

// Worked case: hue 90 is halfway between yellow (60) and green (120), so red is half faded. At
// saturation 0.5 and value 1 the lowest channel is 1 × (1 - 0.5) = 0.5 and red is 1 - 0.5 × 0.5 =
// 0.75.
INSTANTIATE_TEST_SUITE_P(Hues, HueToColorTest,
                         ::testing::Values(HueCase{0, 1, 0.5f, {0.5f, 0, 0}}, HueCase{30, 1, 0.5f, {0.5f, 0.25f, 0}},
                                           HueCase{60, 1, 0.5f, {0.5f, 0.5f, 0}}, HueCase{90, 1, 0.5f, {0.25f, 0.5f, 0}},
                                           HueCase{180, 1, 0.5f, {0, 0.5f, 0.5f}}, HueCase{240, 1, 0.5f, {0, 0, 0.5f}},
                                           HueCase{270, 1, 0.5f, {0.25f, 0, 0.5f}}, HueCase{330, 1, 0.5f, {0.5f, 0, 0.25f}},
                                           HueCase{90, 0.5f, 1, {0.75f, 1, 0.5f}}, HueCase{200, 0, 0.3f, {0.3f, 0.3f, 0.3f}}));

struct AlphaCase {
  float spectrum;
  float alpha;
};

void PrintTo(const AlphaCase& c, std::ostream* out) { *out << "spectrum=" << c.spectrum; }

class FlakeAlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(FlakeAlphaTest, SpectrumFadesTheFlake) {
  EXPECT_NEAR(FlakeAlpha(GetParam().spectrum), GetParam().alpha, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Levels, FlakeAlphaTest,
                         ::testing::Values(AlphaCase{0, 0.7f}, AlphaCase{0.0004375f, 0.35f}, AlphaCase{0.000875f, 0},
                                           AlphaCase{0.01f, -7.3f}));

TEST(SphereTest, FlakesLieOnTheSphereWithUnitAxes) {
  // A fixed seed gives the same 200 flakes on each run, so a failure can be repeated.
  Srand(3);
  for (int k = 0; k < 200; ++k) {
    SphereFlake flake = MakeFlake();
    for (const auto& p : flake.corner) EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 5, 1e-4);
    EXPECT_NEAR(std::hypot(flake.axis[0], flake.axis[1], flake.axis[2]), 1, 1e-5);
    // The other corners within 0.4 × √3 of direction of the first.
    for (int c = 1; c < 3; ++c) {
      float d = std::hypot(flake.corner[c][0] - flake.corner[0][0], flake.corner[c][1] - flake.corner[0][1],
                           flake.corner[c][2] - flake.corner[0][2]);
      // The bound is 5 × 0.4 × 1.732, about 3.464, on a sphere of radius 5; the extra 0.001 allows
      // for float rounding.
      EXPECT_LT(d, 5 * 0.4f * std::sqrt(3.0f) + 1e-3f);
    }
  }
}

// One turn of a single point: start is where the corner begins, expected where it ends, and h is
// the progress that sets the angle, 30 × h radians.
struct TurnCase {
  const char* label;
  float axis[3];
  float h;
  float expected[3];  // where (5, 0, 0) and (0, 5, 0) go: first corner only
  float start[3];
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.label; }

class FlakeTurnTest : public ::testing::TestWithParam<TurnCase> {};

// 30 h = π/2: a quarter turn about each axis alone.
TEST_P(FlakeTurnTest, QuarterTurns) {
  const TurnCase& c = GetParam();
  SphereFlake flake{};
  for (int i = 0; i < 3; ++i) {
    flake.axis[i] = c.axis[i];
    // All three corners get the same point, so checking the first three floats of the output is
    // enough.
    for (int k = 0; k < 3; ++k) flake.corner[k][i] = c.start[i];
  }
  // A silent spectrum keeps the flake at alpha 0.7; one faded out would be left out of the arrays
  // and there would be no vertex to check.
  float spectrum[kSphereSpectrumSize] = {};
  float vertices[9], colors[12];
  TurnFlakes(&flake, 1, c.h, spectrum, vertices, colors);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertices[i], c.expected[i], 1e-5) << c.label << " " << i;
}

// 30 × π/60 = π/2, the quarter turn the cases below expect.
constexpr float kQuarter = static_cast<float>(M_PI / 60);
INSTANTIATE_TEST_SUITE_P(Axes, FlakeTurnTest,
                         ::testing::Values(TurnCase{"still", {0, 0, 1}, 0, {5, 0, 0}, {5, 0, 0}},
                                           TurnCase{"aboutZ", {0, 0, 1}, kQuarter, {0, 5, 0}, {5, 0, 0}},
                                           TurnCase{"aboutX", {1, 0, 0}, kQuarter, {0, 0, 5}, {0, 5, 0}},
                                           // The y turn goes the other way.
                                           TurnCase{"aboutYReversed", {0, 1, 0}, kQuarter, {0, 0, 5}, {5, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Flakes share spectrum bins by index modulo 256, so 259 reads bin 3 and 261 reads bin 5. A flake
// whose alpha is not positive is skipped and later ones move up, which keeps the output arrays
// free of gaps.
TEST(SphereTest, FlakeAlphaComesFromItsSpectrumBinAndSilentFlakesAreLeftOut) {
  std::vector<SphereFlake> flakes(300, SphereFlake{});
  // With h at 0 nothing turns, so this x value reaches the output unchanged and can be compared
  // exactly.
  for (int k = 0; k < 300; ++k) flakes[k].corner[0][0] = static_cast<float>(k);  // tells them apart
  float spectrum[kSphereSpectrumSize] = {};
  spectrum[3] = 0.0004375f;  // flakes 3 and 259 at half
  // 0.7 - 800 × 0.001 = -0.1, below zero, so the flake is dropped.
  spectrum[5] = 0.001f;      // flakes 5 and 261 gone
  // Room for all 300 flakes, at 3 corners × 3 coordinates and 3 corners × 4 colour channels each,
  // because the number left out is known only afterwards.
  std::vector<float> vertices(9 * flakes.size()), colors(12 * flakes.size());
  int count = TurnFlakes(flakes.data(), static_cast<int>(flakes.size()), 0, spectrum, vertices.data(), colors.data());
  // The return value counts vertices, not flakes: 298 × 3 = 894.
  ASSERT_EQ(count, 3 * 298);
  // Written flake n is flake k: k = n below 5, n + 1 up to 260, n + 2 after.
  struct Written {
    // n is the place in the output arrays, k the index of the source flake.
    int n, k;
    float alpha;
  };
  for (Written w : {Written{0, 0, 0.7f}, Written{3, 3, 0.35f}, Written{5, 6, 0.7f}, Written{258, 259, 0.35f},
                    Written{259, 260, 0.7f}, Written{260, 262, 0.7f}, Written{297, 299, 0.7f}}) {
    EXPECT_EQ(vertices[9 * w.n], static_cast<float>(w.k)) << "written " << w.n;
    for (int v = 0; v < 3; ++v) {
      // Alpha is the fourth of each vertex's four floats and must be the same at all three
      // corners.
      EXPECT_NEAR(colors[12 * w.n + 4 * v + 3], w.alpha, 1e-6) << "written " << w.n;
      EXPECT_EQ(colors[12 * w.n + 4 * v], 0);
    }
  }
}

// The GL window must be up before the effect's Init and outlive its Free, so TearDown undoes SetUp
// in reverse order.
class SphereDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    sphere.Init();
  }
  void TearDown() override {
    sphere.Free();
    GLTest::TearDown();
  }
  TempDir dir;
  SphereEffect sphere;
};

// A white picture at h = 0.025 (hue 90°): every pixel is the colour
// (0.25, 0.5, 0) darkened by the black flakes over it, so red is half green.
TEST_F(SphereDrawTest, PictureTakesTheHueAndFlakesDarkenIt) {
  ASSERT_TRUE(WriteTestJpeg("data/pic_quillter.jpg", 640, 480, 1, SolidGrey(255)));
  // The event lasts 40000 ms, so rendering at 1000 gives h = 1000 / 40000 = 0.025.
  sphere.AddEvent(0, 40000, 0, nullptr);
  ASSERT_GE(sphere.Load(), 1.0f);
  // The blue background is a tracer: the picture's colour has no blue, so any blue left in a pixel
  // means the picture did not cover it.
  draw::ClearColor(0, 0, 1, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  sphere.Render(1000, sphere.events);

  std::vector<unsigned char> frame(640 * 480 * 3);
  draw::Finish();
  ReadRgbPixels(0, 0, 640, 480, frame.data());
  int brightest = 0;
  for (size_t i = 0; i < frame.size(); i += 3) {
    int r = frame[i], g = frame[i + 1], b = frame[i + 2];
    EXPECT_EQ(b, 0) << "pixel " << i / 3;
    // Darker pixels are skipped, since rounding after several blends upsets the ratio. One flake
    // leaves green at 0.3 × 127.5, about 38, while two leave about 11.
    if (g >= 16) {
      EXPECT_NEAR(r, g / 2.0, 1.5) << "pixel " << i / 3;
    }
    brightest = std::max(brightest, g);
  }
  // Every pixel lies under one flake (alpha 0.7) or more.
  EXPECT_GE(brightest, 30);
  // Above 40 a pixel would have escaped the flakes, as one flake at alpha 0.7 leaves about 38.
  EXPECT_LE(brightest, 40);
}

TEST_F(SphereDrawTest, MissingPictureIsNamedAndFlakesStillDrawn) {
  // No picture is written first, so Load has to report the name and carry on.
  sphere.AddEvent(0, 40000, 0, nullptr);
  testing::internal::CaptureStderr();
  sphere.Load();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"pic_quillter.jpg\""), std::string::npos) << said;
  // Against white, any black flake lowers the red channel, so counting red below 255 counts
  // covered pixels.
  draw::ClearColor(1, 1, 1, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  sphere.Render(1000, sphere.events);
  std::vector<unsigned char> frame(640 * 480 * 3);
  draw::Finish();
  ReadRgbPixels(0, 0, 640, 480, frame.data());
  int darkened = 0;
  for (size_t i = 0; i < frame.size(); i += 3) darkened += frame[i] < 255;
  // More than half of the 307200 pixels must be covered; the exact share depends on where the
  // flakes fall.
  EXPECT_GT(darkened, 640 * 480 / 2);
}

}  // namespace
