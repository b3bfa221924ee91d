/*
 * Checks the old-film layer effect: a rolling, shaking stripe, drifting scratches, strands and
 * grain. The first tests call the per-frame functions directly and rebuild the expected values
 * with GeneratorFormula, seeded as the effect seeds itself, so the number and order of draws are
 * part of what is tested. The drawing tests write small stripe pictures, run AddEvent, Load and
 * Render, and judge the result by mean brightness over rectangles. Roll offset, shake and
 * scratches are kept between calls and read back through LayerRollOffset, LayerShake and
 * LayerScratches, and several tests count on a fresh state when they begin.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../resources/TestPictures.h"
#include "FilmPixels.h"
#include "GeneratorFormula.h"
#include "display/draw/Draw.h"
#include "effects/layer.h"
#include "platform/Random.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

constexpr float kUnit = 6.0009603e-05f;  // r mod 16664 to [0, 1)

// ---- Roll and shake, without drawing ----

struct SteadyRollCase {
  const char* label;
  float rollSpeed;
  int height;
  float p;
  float g;  // expected roll position
  // For g above 0 this is g cut to a whole number, less the height, so the first copy starts at or
  // above the screen's top edge; for g of 0 or below it is g itself.
  int top;  // expected top of the first stripe copy
};

class LayerSteadyRollTest : public ::testing::TestWithParam<SteadyRollCase> {};

// With jump chance 0 the stripe rolls steadily by speed × 480 over the event
// and never shakes, whatever t is.
TEST_P(LayerSteadyRollTest, RollsAtSpeedWithoutShake) {
  const SteadyRollCase& c = GetParam();
  // Unrelated times must give the same roll, since the position may depend on p alone when no jump
  // can happen.
  for (int t : {0, 777, 123456}) {
    LayerRoll roll = AdvanceLayerRoll(t, c.p, 0, c.rollSpeed, c.height);
    EXPECT_FLOAT_EQ(roll.g, c.g) << t;
    EXPECT_EQ(roll.top, c.top) << t;
    EXPECT_EQ(roll.x, 0) << t;
  }
  // The steady part of the roll is not added to the stored offset, which only jumps change; it
  // starts at 0 here.
  EXPECT_EQ(LayerRollOffset(), 0);
  EXPECT_EQ(LayerShake(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSteadyRollTest,
    ::testing::Values(SteadyRollCase{"atStart", 0.5f, 64, 0, 0, 0},
                      SteadyRollCase{"within", 0.1f, 64, 0.5f, 24, 24 - 64},
                      SteadyRollCase{"wrapsDown", 1, 64, 0.5f, 240 - 3 * 64, 240 - 4 * 64},
                      SteadyRollCase{"exactMultipleStaysAtH", 0.8f, 64, 1.0f / 3, 64, 0},
                      SteadyRollCase{"backwards", -1, 64, 0.5f, -240 + 3 * 64, -240 + 3 * 64},
                      SteadyRollCase{"fractionTruncated", 0.01f, 100, 0.5f, 2.4f, 2 - 100}),
    [](const auto& info) { return std::string(info.param.label); });

// With jump chance 1000 every frame jumps by 360 / h and renews the shake
// from the fourth draw after seeding with t, decayed once.
TEST(LayerRollTest, FullJumpChanceJumpsAndShakesEveryFrame) {
  const int h = 64;
  for (int frame = 1; frame <= 5; ++frame) {
    int t = 5000 + 17 * frame;
    LayerRoll roll = AdvanceLayerRoll(t, 0, 1000, 0, h);
    // Speed and p are 0, so the jumps alone move the stripe, and they add up from an offset of 0:
    // 5.625 a frame for h = 64.
    EXPECT_FLOAT_EQ(LayerRollOffset(), frame * 360.0f / h);
    GeneratorFormula draws(static_cast<unsigned>(t));
    // Three draws come before the shake's own; skipping a different number would compare against
    // the wrong one.
    for (int i = 0; i < 3; ++i) draws.Next();
    float shake = static_cast<float>(draws.Next() % 16664) * kUnit * 0.998f;
    EXPECT_FLOAT_EQ(LayerShake(), shake);
    EXPECT_FLOAT_EQ(roll.x, shake * 640);
    // Frame 1 gives 5.625 × 480 = 2700, and 2700 - 42 × 64 = 12.
    float g = std::fmod(frame * 360.0f / h * 480, static_cast<float>(h));
    // An exact multiple of the height counts as h, not 0, the same rule as in the
    // exactMultipleStaysAtH case.
    EXPECT_NEAR(roll.g, g == 0 ? h : g, 1e-3);
  }
}

TEST(LayerRollTest, ShakeDecaysBetweenRenewals) {
  AdvanceLayerRoll(42, 0, 1000, 0, 64);
  float shake = LayerShake();
  // A shake of 0 would pass the decay checks below without showing anything. For t = 42 it is
  // about 0.802.
  ASSERT_GT(shake, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    // Jump chance 0 rules out a renewal, so each call only multiplies the stored shake by 0.998.
    AdvanceLayerRoll(42 + frame, 0, 0, 0, 64);
    EXPECT_FLOAT_EQ(LayerShake(), shake * std::pow(0.998f, frame));
  }
}

TEST(LayerRollTest, HugeRollSpeedStaysWithinOneStripe) {
  // The distance is 0.7 × 1e12 × 480 = 3.36e14, far beyond an int, so it has to be reduced while
  // still floating point. Neighbouring floats of that size are millions apart, which is why only
  // the range is checked.
  LayerRoll roll = AdvanceLayerRoll(0, 0.7f, 0, 1e12f, 64);
  EXPECT_GE(roll.g, -64);
  EXPECT_LE(roll.g, 64);
}

// ---- Scratches ----

constexpr float kScratchX = 0.47868362f;     // r mod 1337 to 0..640
constexpr float kScratchUnit = 0.00074794318f;  // r mod 1337 to [0, 1)

// Scratches that have died are renewed in the same frame from the draws
// after seeding with t: life, then x, then velocity.
TEST(LayerScratchTest, DeadScratchesAreRenewedLifeFirst) {
  // Before any Load every scratch is at 0 with no life: all die at once.
  AdvanceLayerScratches(3000);
  GeneratorFormula draws(3000);
  // The first draw after seeding belongs to no scratch and is dropped.
  draws.Next();
  const LayerScratch* scratches = LayerScratches();
  for (int i = 0; i < kLayerScratchCount; ++i) {
    float life = static_cast<float>(draws.Next() % 1337) * kScratchUnit;
    float x = static_cast<float>(draws.Next() % 1337) * kScratchX;
    // Gives a velocity from -2 to just under 2 units a frame: a remainder of 0 means (0 - 0.5) × 4
    // = -2.
    float velocity = (static_cast<float>(draws.Next() % 1337) * kScratchUnit - 0.5f) * 4;
    EXPECT_FLOAT_EQ(scratches[i].life, life) << i;
    EXPECT_FLOAT_EQ(scratches[i].x, x) << i;
    EXPECT_FLOAT_EQ(scratches[i].velocity, velocity) << i;
  }
}

TEST(LayerScratchTest, LivingScratchesDriftAndThoseLeavingAreRenewed) {
  AdvanceLayerScratches(3000);
  LayerScratch before[kLayerScratchCount];
  // LayerScratches() points at the live array, which the next call changes, so the old values must
  // be copied out first.
  std::copy(LayerScratches(), LayerScratches() + kLayerScratchCount, before);
  AdvanceLayerScratches(3016);
  int drifted = 0;
  for (int i = 0; i < kLayerScratchCount; ++i) {
    const LayerScratch& now = LayerScratches()[i];
    // The step is one velocity per call, whatever time has passed between the two calls.
    float x = before[i].x + before[i].velocity;
    // Both screen edges still count as inside. Each call costs 0.02 of life, so a scratch with
    // life 0.5 lasts about 25 calls unless it drifts out sooner.
    if (x >= 0 && x <= 640 && before[i].life - 0.02f >= 0) {
      EXPECT_FLOAT_EQ(now.x, x) << i;
      EXPECT_FLOAT_EQ(now.life, before[i].life - 0.02f) << i;
      drifted++;
    } else {
      EXPECT_GE(now.x, 0) << i;  // renewed onto the screen
      EXPECT_LE(now.x, 640) << i;
    }
  }
  // Guards against a run in which all scratches were renewed and the drift branch checked nothing.
  EXPECT_GT(drifted, 0);
}

// ---- Strands and grain ----

TEST(LayerStrandsTest, SameFiftyMillisecondsSameStrands) {
  auto same = [](const LayerStrands& a, const LayerStrands& b) {
    // Compared first because the loops below rely on both sides having the same number of filled
    // entries.
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
      const LayerStrand& s = a.strand[i];
      const LayerStrand& o = b.strand[i];
      if (s.x != o.x || s.y != o.y || s.dx != o.dx || s.dy != o.dy) return false;
      // The strand count is also the number of points in each strand, hence a.count as the limit
      // here too.
      for (int j = 0; j < a.count; ++j)
        if (s.points[j][0] != o.points[j][0] || s.points[j][1] != o.points[j][1]) return false;
    }
    return true;
  };
  // Seeds 24, 24, 25: the count differs between them (7 then 5).
  EXPECT_TRUE(same(MakeLayerStrands(1200), MakeLayerStrands(1249)));
  EXPECT_TRUE(same(MakeLayerStrands(1234), MakeLayerStrands(1234)));
  // 1249 / 50 is 24 and 1250 / 50 is 25, so one millisecond is enough to change the seed.
  EXPECT_FALSE(same(MakeLayerStrands(1249), MakeLayerStrands(1250)));
}

class LayerStrandsSeedTest : public ::testing::TestWithParam<int> {};

// The count, first strand and its first point follow the draws after
// seeding with t / 50.
TEST_P(LayerStrandsSeedTest, StrandsFollowTheGenerator) {
  int t = GetParam();
  GeneratorFormula draws(static_cast<unsigned>(t / 50));
  draws.Next();
  // The second draw decides the count, 0 to 9. With a count of 0 the loops do not run and only the
  // count is checked.
  int count = draws.Next() % 10;
  LayerStrands strands = MakeLayerStrands(t);
  ASSERT_EQ(strands.count, count);
  for (int i = 0; i < count; ++i) {
    // Initialisers in one declaration run from left to right, so x is drawn before y. For t = 0
    // the draws 21238 and 2437 give x = 118 and y = 37.
    int x = draws.Next() % 640, y = draws.Next() % 480;
    // dy is drawn before dx; exchanging them would swap the two values in the comparison.
    int dy = draws.Next() % 5, dx = draws.Next() % 5;
    // One draw per strand is used up without showing in the fields compared here; leaving it out
    // would shift the points.
    draws.Next();
    const LayerStrand& s = strands.strand[i];
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.dx, dx);
    EXPECT_EQ(s.dy, dy);
    for (int j = 0; j < count; ++j) {
      // Remainders 0 to 40 become offsets of -20 to 20 around the strand's own position. They are
      // not clipped, so a point can lie off the screen.
      int px = x + draws.Next() % 41 - 20;
      int py = y + draws.Next() % 41 - 20;
      EXPECT_EQ(s.points[j][0], px);
      EXPECT_EQ(s.points[j][1], py);
      EXPECT_LE(std::abs(px - x), 20);
    }
  }
}

// The seeds are 0, 0, 24, 25 and 1975: 0 and 49 are the two ends of one 50 ms step.
INSTANTIATE_TEST_SUITE_P(Times, LayerStrandsSeedTest, ::testing::Values(0, 49, 1200, 1250, 98765));

TEST(LayerGrainTest, GrainOffsetFollowsTheSecondAndThirdDraws) {
  for (int t : {0, 1, 500, 65535}) {
    GeneratorFormula draws(static_cast<unsigned>(t));
    draws.Next();
    float s = static_cast<float>(draws.Next() % 16664) * kUnit;
    float u = static_cast<float>(draws.Next() % 16664) * kUnit;
    LayerGrain grain = MakeLayerGrain(t);
    // Exact equality is meant: the same draw times the same constant must give the same float. For
    // t = 0 the draws 7719 and 21238 give about 0.463 and 0.274.
    EXPECT_EQ(grain.s, s) << t;
    EXPECT_EQ(grain.u, u) << t;
    EXPECT_EQ(MakeLayerGrain(t).s, grain.s);
    EXPECT_LT(grain.s, 1);
  }
}

// ---- Drawn frames ----

constexpr int kStart = 1000;
constexpr int kDuration = 1000;

class LayerDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    layer.Init();
  }
  void TearDown() override {
    // Freed before the base class tears down, while the window is still there for releasing
    // textures.
    layer.Free();
    GLTest::TearDown();
  }

  // phat: rows below opaqueRows are bright (opaque black once drawn); thin:
  // 4 × 64 and dark, so the scratches leave no mark.
  void WriteStripes(int opaqueRows) {
    ASSERT_TRUE(WriteTestJpeg("data/layer_rayure_phat.jpg", 640, 64, 3, [=](int, int y, unsigned char* p) {
      p[0] = p[1] = p[2] = y < opaqueRows ? 255 : 0;
    }));
    ASSERT_TRUE(WriteTestJpeg("data/layer_rayure_thin.jpg", 4, 64, 1, SolidGrey(0)));
  }

  // The parameters are stripe index, jump chance and roll speed. The text is kept in a member
  // because AddEvent takes a writable pointer; a second call would overwrite the text of the
  // first.
  LayerEvent* Add(const char* params) {
    line = params;
    layer.AddEvent(kStart, kDuration, 0, line.data());
    return static_cast<LayerEvent*>(layer.events);
  }

  void LoadAll() {
    // Loading takes two calls, and the progress is the same when the stripe files are missing.
    EXPECT_FLOAT_EQ(layer.Load(), 0.5f);
    EXPECT_FLOAT_EQ(layer.Load(), 1.0f);
  }

  TempDir dir;
  LayerEffect layer;
  std::string line;
};

// Black with faint grain where the stripe is opaque; white with grain elsewhere.
constexpr double kDarkAtMost = 60;
constexpr double kBrightAtLeast = 150;

TEST_F(LayerDrawTest, StripeRollsToItsPlace) {
  WriteStripes(32);
  LayerEvent* event = Add("0 0 0.25");
  LoadAll();
  ClearScreen(1, 1, 1);
  // Half-way: g = 0.125 × 480 = 60, so copies start at -4, 60, 124, ...
  layer.Render(kStart + kDuration / 2, event);
  // Each copy is dark for 32 rows and clear for 32. The copy at -4 is dark up to row 28 and clear
  // up to row 60; the measured rows keep a few rows away from those edges, where JPEG blurs the
  // change.
  EXPECT_LT(MeanBrightness(100, 4, 540, 24), kDarkAtMost);
  EXPECT_GT(MeanBrightness(100, 34, 540, 54), kBrightAtLeast);
  EXPECT_LT(MeanBrightness(100, 64, 540, 84), kDarkAtMost);
  EXPECT_GT(MeanBrightness(100, 418, 540, 438), kBrightAtLeast);
}

TEST_F(LayerDrawTest, ShakeMovesTheStripeRight) {
  // With all 64 rows opaque the vertical jump cannot be seen, leaving only the sideways shift to
  // measure.
  WriteStripes(64);
  LayerEvent* event = Add("0 1000 0");
  LoadAll();
  // The first frame's shake from its formula; pick a t that shifts well into the screen.
  int t = kStart;
  int x = 0;
  for (;; ++t) {
    GeneratorFormula draws(static_cast<unsigned>(t));
    for (int i = 0; i < 3; ++i) draws.Next();
    x = static_cast<int>(static_cast<float>(draws.Next() % 16664) * kUnit * 0.998f * 640);
    // Keeps the areas on both sides of the edge at least 171 pixels wide once the margins are
    // taken off.
    if (x > 200 && x < 440) break;
  }
  ClearScreen(1, 1, 1);
  layer.Render(t, event);
  EXPECT_GT(MeanBrightness(20, 100, x - 10, 300), kBrightAtLeast) << x;
  EXPECT_LT(MeanBrightness(x + 10, 100, 620, 300), kDarkAtMost) << x;
}

TEST_F(LayerDrawTest, HandsOnItsGLState) {
  WriteStripes(32);
  LayerEvent* event = Add("1 10 1");
  LoadAll();
  layer.Render(kStart, event);
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::DepthTest));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::Texture2D));
  GLboolean depthWrites = GL_FALSE;
  // Depth writes matter to the next drawer: with them off, clearing the depth buffer has no
  // effect.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.9f);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  EXPECT_FLOAT_EQ(clear[2], 0.1f);
  EXPECT_FLOAT_EQ(clear[3], 0);
}

TEST_F(LayerDrawTest, MissingStripesAreNamedOnceAndOnlyTheGrainIsDrawn) {
  LayerEvent* event = Add("0 1000 1");
  // Capture begins before loading, so the two lines counted below cover both Loads and both
  // Renders.
  testing::internal::CaptureStderr();
  LoadAll();
  ClearScreen(1, 1, 1);
  layer.Render(kStart, event);
  layer.Render(kStart + 20, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("layer_rayure_phat.jpg"), std::string::npos) << said;
  EXPECT_NE(said.find("layer_rayure_thin.jpg"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  // The jump chance of 1000 would have moved the offset, so 0 shows that the roll is not advanced
  // without its picture.
  EXPECT_EQ(LayerRollOffset(), 0);
  double mean = MeanBrightness(0, 0, 640, 480);
  EXPECT_GT(mean, kBrightAtLeast);  // grain only: mostly white
  EXPECT_LT(mean, 250);             // but the grain is there
}

TEST_F(LayerDrawTest, StripeIndexBeyondTheTableRollsNothing) {
  WriteStripes(64);
  testing::internal::CaptureStderr();
  // The index is reported while the event is being added, so only this call is captured.
  LayerEvent* event = Add("2 1000 1");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("stripe index 2"), std::string::npos) << said;
  LoadAll();
  ClearScreen(1, 1, 1);
  layer.Render(kStart, event);
  EXPECT_EQ(LayerRollOffset(), 0);
  // The stripe is opaque in all its rows, so drawing it by mistake would pull the mean far down.
  EXPECT_GT(MeanBrightness(0, 0, 640, 480), kBrightAtLeast);
}

// The first Load creates the scratches from the generator as it stands,
// each drawing its x, then its life, then its velocity.
TEST_F(LayerDrawTest, FirstLoadCreatesScratchesPlaceFirst) {
  WriteStripes(32);
  Add("0 0 0");
  // Seeded just before loading, so that the scratches get the first draws of the sequence.
  Srand(77);
  LoadAll();
  GeneratorFormula draws(77);
  for (int i = 0; i < kLayerScratchCount; ++i) {
    // No draw is dropped here and x comes before life, unlike the renewal in
    // AdvanceLayerScratches, so the two sequences cannot share one expectation.
    float x = static_cast<float>(draws.Next() % 1337) * kScratchX;
    float life = static_cast<float>(draws.Next() % 1337) * kScratchUnit;
    float velocity = (static_cast<float>(draws.Next() % 1337) * kScratchUnit - 0.5f) * 4;
    EXPECT_FLOAT_EQ(LayerScratches()[i].x, x) << i;
    EXPECT_FLOAT_EQ(LayerScratches()[i].life, life) << i;
    EXPECT_FLOAT_EQ(LayerScratches()[i].velocity, velocity) << i;
  }
}

TEST_F(LayerDrawTest, FreeReleasesEveryPicture) {
  WriteStripes(32);
  Add("0 0 0");
  LoadAll();
  // Shows that loading did fill the cache, without which the check after Free would prove nothing.
  // TearDown calls Free once more, so it has to bear a second call.
  EXPECT_NE(ImageCache(), nullptr);
  layer.Free();
  EXPECT_EQ(ImageCache(), nullptr);
}

}  // namespace
