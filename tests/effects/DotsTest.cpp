/*
 * Checks the flakes of the dots effect first as plain numbers, then as pixels in a real OpenGL
 * window. The number tests seed the generator and compare the created flakes with ReferenceDraws,
 * which repeats the draws in the same order, or place a flake and compare it with the fall and
 * sway formula. The drawing tests go through Init, AddEvent, Load, Render and Free, and use
 * Project to find the pixel where a flake should land. Creating and placing rewrite the one array
 * behind DotsFlakes(), so flakes set by hand must be set after creation and before placing or
 * rendering.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "ReferenceRandom.h"
#include "display/draw/Draw.h"
#include "effects/dots.h"
#include "platform/Random.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// Stored column by column, as OpenGL does: elements 12 to 14 hold the translation, so the scene
// moves 12 units away from the viewer.
const float kTranslateBack[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -12, 1};

// The generator's formula for U and S, written out again.
struct ReferenceDraws {
  explicit ReferenceDraws(uint32_t seed) : r(seed) {}
  float U() { return static_cast<float>(r.Mod(16664)) / 16663.0f; }
  // The sign is drawn before the size, so one value uses two steps of the sequence; swapping them
  // would put the later expectations out of step. Remainders 0 to 333 give plus, 334 to 665 minus.
  float S() {
    bool positive = r.Mod(666) <= 333;
    float u = U();
    return positive ? u : -u;
  }
  ReferenceRandom r;
};

TEST(DotsFlakes, StartPositionsFromTheGeneratorSequence) {
  Srand(2024);
  DotsCreateFlakes();
  ReferenceDraws d(2024);
  for (int i = 0; i < 3; ++i) {
    const SnowFlake& f = DotsFlakes()[i];
    // These lines must stay in the order of the draws: x, y, z, swayX, speed, swayZ.
    EXPECT_NEAR(f.x, d.S() * 10, 1e-4) << i;
    EXPECT_NEAR(f.y, d.S() * 10, 1e-4) << i;
    EXPECT_NEAR(f.z, d.S() * 10, 1e-4) << i;
    // fmod keeps the sign of its first argument, so the result spans -15 to 5, not -5 to 5: a draw
    // of -0.37 gives -37, then -7, then -12.
    EXPECT_NEAR(f.swayX, std::fmod(d.S() * 100, 10.0f) - 5, 1e-3) << i;
    EXPECT_NEAR(f.speed, d.U() * 0.3f, 1e-5) << i;
    EXPECT_NEAR(f.swayZ, std::fmod(d.S() * 100, 10.0f) - 5, 1e-3) << i;
  }
  for (int i = 0; i < kDotsFlakeCount; ++i) {
    const SnowFlake& f = DotsFlakes()[i];
    ASSERT_TRUE(f.swayX >= -15 && f.swayX <= 5 && f.swayZ >= -15 && f.swayZ <= 5) << i;
    ASSERT_TRUE(f.speed >= 0 && f.speed <= 0.3f) << i;
  }
}

struct PlaceCase {
  const char* label;
  float speed;
  float p;
  float y;  // expected height
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.label; }


class DotsPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// The expected values use none of the flake's start x, y and z, so placing has to work out the
// position afresh from p, the speed and the sways.
TEST_P(DotsPlaceTest, FallAndSway) {
  const PlaceCase& c = GetParam();
  Srand(1);
  DotsCreateFlakes();
  SnowFlake& f = DotsFlakes()[7];
  f.speed = c.speed;
  f.swayX = 1.5f;
  f.swayZ = -2;
  DotsPlaceFlakes(c.p, kTranslateBack);
  // The height starts at 10 and drops by a modulo 20, while a itself also drives the sine and
  // cosine. For "slow", a = 0.5 × 0.01 × 1000 = 5 and y = 10 - 5 = 5.
  float a = c.p * c.speed * 1000;
  EXPECT_NEAR(f.y, c.y, 1e-3);
  EXPECT_NEAR(f.x, 1.5f + std::sin(a + 1.5f), 1e-5);
  EXPECT_NEAR(f.z, -2 + std::cos(a - 2), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Flakes, DotsPlaceTest,
    ::testing::Values(PlaceCase{"atStart", 0.3f, 0, 10},
                      PlaceCase{"standingStill", 0, 0.7f, 10},
                      // a = 75: 3 whole falls of 20 and 15 more
                      PlaceCase{"wrapped", 0.3f, 0.25f, -5},
                      PlaceCase{"slow", 0.01f, 0.5f, 5}),
    [](const auto& info) { return std::string(info.param.label); });

class DotsRenderTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    dots.Init();
  }
  void TearDown() override {
    dots.Free();
    GLTest::TearDown();
  }
  EffectEvent* AddAndLoad() {
    dots.AddEvent(0, 10000, 0, nullptr);
    dots.AddEvent(20000, 10000, 0, nullptr);
    EXPECT_GE(dots.Load(), 1.0f);
    return dots.events;
  }
  void RenderOn(int grey, int t, EffectEvent* event) {
    draw::ClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
    dots.Render(t, event);
  }
  TempDir dir;
  DotsEffect dots;
};

// Where a point in eye space lands on the 640 × 480 screen, y from the top.
void Project(float X, float Y, float Z, int* sx, int* sy) {
  // Half of a 60 degree vertical field of view. Z must be negative, in front of the viewer; (0, 0,
  // -12) lands on (320, 240).
  double f = 1 / std::tan(30 * 3.14159265358979 / 180);
  double nx = f / 1.337 * X / -Z;
  double ny = f * Y / -Z;
  *sx = static_cast<int>((nx + 1) / 2 * 640);
  *sy = static_cast<int>((1 - ny) / 2 * 480);
}

TEST_F(DotsRenderTest, WashThenDarkFlakes) {
  ASSERT_TRUE(WriteTestJpeg("data/neige.jpg", 16, 16, 3, SolidRgb(255, 255, 255)));
  EffectEvent* event = AddAndLoad();
  // Every flake but one is moved out of sight, behind the viewer.
  SnowFlake* flakes = DotsFlakes();
  // The cosine moves z by at most 1, so after the step back of 12 these flakes keep an eye-space z
  // of at least 17.
  for (int i = 1; i < kDotsFlakeCount; ++i) flakes[i].swayZ = 30;
  // In field order: x, y, z, swayX, speed, swayZ. The three zeros are replaced when the flake is
  // placed.
  flakes[0] = SnowFlake{0, 0, 0, 1, 0.025f, 2};
  RenderOn(255, 4000, event);
  float a = 0.4f * 0.025f * 1000;  // fallen half-way: about 10
  int sx, sy;
  Project(1 + std::sin(a + 1), 10 - a, 2 + std::cos(a + 2) - 12, &sx, &sy);
  EXPECT_TRUE(Near(ReadPixel(sx, sy), Rgb{0, 0, 0})) << ReadPixel(sx, sy);
  // Elsewhere the wash: a tenth of orange over white.
  Rgb washed{static_cast<int>(std::lround(255 * (0.9 + 0.1 * 0.9))),
             static_cast<int>(std::lround(255 * (0.9 + 0.1 * 0.5))),
             static_cast<int>(std::lround(255 * (0.9 + 0.1 * 0.1)))};
  // Twenty pixels each way is taken to be clear of the flake, which lies near the middle of the
  // screen.
  EXPECT_TRUE(Near(ReadPixel(sx + 20, sy + 20), washed)) << ReadPixel(sx + 20, sy + 20);
  // The perspective stays set for whatever comes next.
  float projection[16];
  draw::GetMatrix(draw::MatrixStack::Projection, projection);
  EXPECT_NEAR(projection[5], 1 / std::tan(30 * 3.14159265358979 / 180), 1e-4);
  EXPECT_NEAR(projection[0], projection[5] / 1.337, 1e-4);
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::DepthTest));
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::Blend));
}

TEST_F(DotsRenderTest, LoadRunsOnceForAllEvents) {
  ASSERT_TRUE(WriteTestJpeg("data/neige.jpg", 16, 16, 3, SolidRgb(255, 255, 255)));
  AddAndLoad();
  SnowFlake first = DotsFlakes()[0];
  // Moves the generator on, so that a second creation of the flakes would give other values and
  // fail the comparison.
  Rand();
  EXPECT_GE(dots.Load(), 1.0f);
  EXPECT_EQ(DotsFlakes()[0].swayX, first.swayX);
  EXPECT_EQ(DotsFlakes()[0].speed, first.speed);
}

TEST_F(DotsRenderTest, WithoutThePictureOnlyTheWashIsDrawnAndTheMissingFileSaidOnce) {
  testing::internal::CaptureStderr();
  EffectEvent* event = AddAndLoad();
  RenderOn(0, 0, event);
  RenderOn(0, 100, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("neige.jpg"), std::string::npos) << said;
  // A tenth of orange over black, wherever the flakes would be.
  for (auto [x, y] : {std::pair{320, 240}, std::pair{5, 5}, std::pair{600, 400}})
    EXPECT_TRUE(Near(ReadPixel(x, y), Rgb{23, 13, 3})) << ReadPixel(x, y);
}

}  // namespace
