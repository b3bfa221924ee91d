/*
 * Checks an effect that draws hanging ropes, first through its free functions for the slide,
 * launch and movement, then through rendered frames. Launch values are compared with a separately
 * written random generator, so the number and order of draws matter. The strands are shared state
 * reached through PukeStrands(), which is why each PukeRopes test seeds and launches before it
 * moves anything. The render tests play a second of frames and look for brown pixels, or for none
 * when the picture is missing.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "ReferenceRandom.h"
#include "display/draw/Draw.h"
#include "effects/Puke.h"
#include "platform/Random.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// The slide in takes 1617 ms from 5000 and the slide out fills the last 2000 ms before end. At
// 14253 of 14254 the offset is -640 × 1999 / 2000 = -639.68, which the tolerance of 0.2 still
// tells apart from -640.
struct SlideCase {
  const char* label;
  int t;
  int end;
  float x, y;
};
// GoogleTest finds this overload by the argument's type and prints the label when a case fails.
void PrintTo(const SlideCase& c, std::ostream* out) { *out << c.label; }


class PukeSlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(PukeSlideTest, WholeSprayOffset) {
  const SlideCase& c = GetParam();
  PukeOffset offset = PukeSlide(c.t, c.end);
  EXPECT_NEAR(offset.x, c.x, 0.2);
  EXPECT_NEAR(offset.y, c.y, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Times, PukeSlideTest,
    ::testing::Values(SlideCase{"beforeSlideIn", 1000, 20000, -300, -221},
                      SlideCase{"slideInStart", 5000, 20000, -300, -221},
                      // 1 - 808 / 1617 of the way left: 0.50031
                      SlideCase{"halfWayIn", 5808, 20000, -300 * 0.50031f, -221 * 0.50031f},
                      SlideCase{"inPlace", 6617, 20000, 0, 0},
                      SlideCase{"stillInPlace", 12000, 20000, 0, 0},
                      SlideCase{"slideOutStart", 12254, 14254, 0, 0},
                      SlideCase{"halfWayOut", 13254, 14254, -320, 0},
                      SlideCase{"nearEnd", 14253, 14254, -639.68f, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The ropes as the generator's formula makes them after Srand(seed).
struct ExpectedRope {
  float linkLength, launchTime, speed, launchX, launchY;
};

// Replays the sequence from the seed through rope n, because each rope uses six draws and starts
// where the previous one stopped. Rope 199 therefore comes after 1194 earlier draws, so a single
// draw too many or too few shows up there.
ExpectedRope NthRope(uint32_t seed, int n) {
  ReferenceRandom r(seed);
  ExpectedRope rope{};
  for (int i = 0; i <= n; ++i) {
    // The first draw of each rope is discarded but must still be taken, or the five values after
    // it shift.
    r.Next();
    rope.linkLength = static_cast<float>(r.Mod(10) + 2);
    rope.launchTime = static_cast<float>(r.Mod(10)) * 0.01f;
    rope.speed = static_cast<float>(r.Mod(16664)) / 16664.0f * 12 + 12.1f;
    rope.launchX = static_cast<float>(r.Mod(50) - 15);
    rope.launchY = static_cast<float>(r.Mod(50) + 225);
  }
  return rope;
}

TEST(PukeRopes, LaunchedFromTheGeneratorSequence) {
  Srand(99);
  PukeLaunchStrands();
  for (int n : {0, 1, 199}) {
    ExpectedRope e = NthRope(99, n);
    const PukeStrand& s = PukeStrands()[n];
    EXPECT_EQ(s.linkLength, e.linkLength) << n;
    EXPECT_FLOAT_EQ(s.launchTime, e.launchTime) << n;
    EXPECT_NEAR(s.speed, e.speed, 1e-4) << n;
    EXPECT_EQ(s.launchX, e.launchX) << n;
    EXPECT_EQ(s.launchY, e.launchY) << n;
    EXPECT_FLOAT_EQ(s.gravity, 0.98f);
    // A new rope is bunched up: its first and last points both lie on the launch point.
    EXPECT_EQ(s.points[0][0], e.launchX);
    EXPECT_EQ(s.points[49][1], e.launchY);
  }
  EXPECT_EQ(PukeHalfWidth(), 8.0f);
  EXPECT_EQ(PukeRelaunchCount(), 0u);
}

TEST(PukeRopes, HeadBeforeItsLaunchTimeIsBehindAndBelow) {
  Srand(5);
  PukeLaunchStrands();
  PukeStrand& s = PukeStrands()[3];
  // A fixed launch time makes the result independent of the drawn one. The head follows a = (time
  // - launchTime) × 850, with x = launchX + speed × a and y = launchY + 0.98 × a², so a negative a
  // puts it to the left yet still lower.
  s.launchTime = 0.05f;
  PukeMoveStrands(0.02f);
  float a = (0.02f - 0.05f) * 850;  // -25.5
  EXPECT_LT(s.points[0][0], s.launchX);
  EXPECT_NEAR(s.points[0][0], s.launchX + s.speed * a, 1e-3);
  EXPECT_NEAR(s.points[0][1] - s.launchY, 0.98f * 650.25f, 1e-2);
  // At its launch time the head is on the launch point.
  PukeMoveStrands(0.05f);
  EXPECT_FLOAT_EQ(s.points[0][0], s.launchX);
  EXPECT_FLOAT_EQ(s.points[0][1], s.launchY);
}

TEST(PukeRopes, ChainKeepsEachLinkWithinItsLength) {
  Srand(5);
  PukeLaunchStrands();
  PukeStrand& s = PukeStrands()[0];
  s.launchTime = 0;
  PukeMoveStrands(0.01f);  // the head jumps ahead; the chain follows next frame
  // Taken before the second call, which pulls the chain towards this position and only then places
  // the head. With a = 8.5 the head is over 100 units away and a link is at most 11, so point 1
  // must end exactly one link length behind.
  float head[2] = {s.points[0][0], s.points[0][1]};
  PukeMoveStrands(0.01f);
  float dx = head[0] - s.points[1][0], dy = head[1] - s.points[1][1];
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), s.linkLength, 1e-3);
  // Only an upper limit holds here, since points further down may still be bunched at the launch
  // point.
  for (int k = 2; k < kPukePointCount; ++k) {
    float ex = s.points[k - 1][0] - s.points[k][0], ey = s.points[k - 1][1] - s.points[k][1];
    EXPECT_LE(std::sqrt(ex * ex + ey * ey), s.linkLength + 1e-3) << k;
  }
}

TEST(PukeRopes, TailOffScreenRelaunchesFromTheCounterSeed) {
  Srand(5);
  PukeLaunchStrands();
  PukeStrand* strands = PukeStrands();
  for (int n = 0; n < 2; ++n)
    for (auto& point : strands[n].points) point[0] = 700;  // past the right edge
  float speed = strands[1].speed;
  float link = strands[1].linkLength;
  PukeMoveStrands(0.3f);
  // Exactly two: the strands left alone must not relaunch.
  EXPECT_EQ(PukeRelaunchCount(), 2u);
  for (int n = 0; n < 2; ++n) {
    // For n = 0 the draws are 38, 7719 and 21238. The first is discarded, 7719 mod 51 - 15 gives x
    // = 3 and 21238 mod 100 + 210 gives y = 248.
    ReferenceRandom r(n);  // the n-th relaunch seeds with n
    r.Next();
    float x = static_cast<float>(r.Mod(51) - 15);
    float y = static_cast<float>(r.Mod(100) + 210);
    const PukeStrand& s = strands[n];
    EXPECT_EQ(s.launchX, x) << n;
    EXPECT_EQ(s.launchY, y) << n;
    EXPECT_EQ(s.launchTime, 0.3f) << n;
    for (const auto& point : s.points) {
      EXPECT_EQ(point[0], x);
      EXPECT_EQ(point[1], y);
    }
  }
  // A relaunch replaces the launch point and time but keeps the rope's speed and link length.
  EXPECT_EQ(strands[1].speed, speed);
  EXPECT_EQ(strands[1].linkLength, link);
  // Next frame the head flies from the new launch point and the chain unrolls.
  PukeMoveStrands(0.31f);
  const PukeStrand& s = strands[1];
  float a = (0.31f - 0.3f) * 850;
  EXPECT_NEAR(s.points[0][0], s.launchX + s.speed * a, 1e-3);
  EXPECT_NEAR(s.points[0][1], s.launchY + 0.98f * a * a, 1e-3);
  EXPECT_EQ(s.points[1][0], s.launchX);  // the chain moves before the head
  PukeMoveStrands(0.32f);
  EXPECT_GT(s.points[1][0], s.launchX);
}

TEST(PukeRopes, HalfWidthStaysBetweenSixAndFifteen) {
  Srand(1);
  PukeLaunchStrands();
  for (int frame = 0; frame < 100; ++frame) {
    PukeMoveStrands(frame * 0.01f);
    ASSERT_GE(PukeHalfWidth(), 6.0f) << frame;
    ASSERT_LE(PukeHalfWidth(), 15.0f) << frame;
  }
}

class PukeRenderTest : public GLTest {
 protected:
  void TearDown() override {
    puke.Free();
    GLTest::TearDown();
  }
  EffectEvent* AddAndLoad() {
    puke.Init();
    // 6617 is where the slide in ends, so the spray offset is zero during the frames played and
    // strand points can be used as screen positions.
    puke.AddEvent(6617, 10000, 0, nullptr);
    EXPECT_GE(puke.Load(), 1.0f);
    return puke.events;
  }
  // A second of frames from the event's start, each on a cleared screen.
  void PlayFirstSecond(EffectEvent* event) {
    // The chain advances with each Render call, so the ropes need these 26 frames to unroll;
    // jumping straight to the last time would leave them bunched.
    for (int t = event->start; t <= event->start + 1000; t += 40) {
      draw::ClearColor(0, 0, 0, 1);
      draw::Clear(draw::ClearBuffers::ColorAndDepth);
      puke.Render(t, event);
    }
  }
  TempDir dir;
  PukeEffect puke;
};

TEST_F(PukeRenderTest, BrownRopesBelowTheLaunchHeight) {
  // White leaves the ropes' own colour unchanged by the texture.
  ASSERT_TRUE(WriteTestJpeg("data/puke.jpg", 32, 32, 3, SolidRgb(255, 255, 255)));
  EffectEvent* event = AddAndLoad();
  PlayFirstSecond(event);
  // The ropes never rise above their launch points (y 210 and lower).
  EXPECT_EQ(ReadPixel(320, 100), (Rgb{0, 0, 0}));
  // The middle of a rope's link is covered in the rope's brown, mixed with
  // black and the other ropes' brown by their opacities.
  int x = -1, y = -1;
  for (int n = 0; n < kPukeStrandCount && x < 0; ++n) {
    const PukeStrand& s = PukeStrands()[n];
    float mx = (s.points[1][0] + s.points[2][0]) / 2, my = (s.points[1][1] + s.points[2][1]) / 2;
    // Accepts a link well inside the screen whose ends are more than 2 apart in x, so that it is
    // stretched and its middle is covered.
    if (mx >= 10 && mx < 630 && my >= 10 && my < 470 && s.points[1][0] - s.points[2][0] > 2) {
      x = static_cast<int>(mx);
      y = static_cast<int>(my);
    }
  }
  ASSERT_GE(x, 0) << "no rope link on the screen";
  Rgb c = ReadPixel(x, y);
  EXPECT_GE(c.r, 0.2 * 103 - 2) << c;
  EXPECT_LE(c.r, 105) << c;
  // Over black, opacity scales all three channels alike, so the ratios hold at any strength: red
  // 103 goes with green 67 and blue 31.
  EXPECT_NEAR(c.g, c.r * 0.262 / 0.403, 3) << c;
  EXPECT_NEAR(c.b, c.r * 0.121 / 0.403, 3) << c;
  // The state handed on.
  float clear[4];
  // PlayFirstSecond clears with black before every frame, so these values can only come from
  // Render.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.9f);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_TRUE);
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::CullFace));
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::Blend));
}

TEST_F(PukeRenderTest, MissingPictureIsSaidOnceAndNothingDrawn) {
  // Capturing starts before loading, so a message from Load counts together with any from the 26
  // frames.
  testing::internal::CaptureStderr();
  EffectEvent* event = AddAndLoad();
  PlayFirstSecond(event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("puke.jpg"), std::string::npos) << said;
  // Where the ropes start, nothing.
  EXPECT_EQ(ReadPixel(20, 250), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(320, 300), (Rgb{0, 0, 0}));
}

}  // namespace
