#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "../music/SoundFiles.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "effects/tunel.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicEffect.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

struct AngleCase {
  float x, y, angle;
};

TEST(TunelPolarAngle, QuadrantsAxesAndOrigin) {
  const AngleCase cases[] = {
      {0, 0, 0},
      {5e-7f, -3e-7f, 0},           // both within the tolerance: the origin
      {0, 2, 1.5707964f},           // on the axis: the fixed constants
      {5e-7f, 2, 1.5707964f},
      {0, -2, 4.712389f},
      {1, 1, 0.7853982f},           // first quadrant: atan
      {1, -1, -0.7853982f},         // fourth: below zero, down to -pi/2
      {-1, 1, 3.14159f - 0.7853982f},
      {-1, -1, 3.14159f + 0.7853982f},  // third: up to 3pi/2
      {-2, 0, 3.14159f},
  };
  for (const AngleCase& c : cases)
    EXPECT_NEAR(TunelPolarAngle(c.x, c.y), c.angle, 1e-6) << c.x << ", " << c.y;
}

struct WarpCase {
  float u, f, x, y;
};

TEST(TunelWarp, DistanceBecomesItsSquareRootDirectionStays) {
  const WarpCase cases[] = {
      {0, 0, 0, 0},  // the origin stays
      {16, 0, 4, 0},
      {0, 9, 0, 3},
      {0, -81, 0, -9},
      {-16, 0, -4, 0},
      {3, 4, std::sqrt(5.0f) * 0.6f, std::sqrt(5.0f) * 0.8f},
      {-30, -40, -std::sqrt(50.0f) * 0.6f, -std::sqrt(50.0f) * 0.8f},
  };
  for (const WarpCase& c : cases) {
    float x = -99, y = -99;
    TunelWarp(c.u, c.f, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-4) << c.u << ", " << c.f;
    EXPECT_NEAR(y, c.y, 1e-4) << c.u << ", " << c.f;
  }
}

// Reading a tube back: every stored point is the warp of (X o + d, f) with X,
// Z and the row's pulse s taken from the stored normal (X, s, Z).
TEST(TunelTube, RowsRingsNormalsAndWarp) {
  std::vector<float> positions(3 * kTubeVertices), normals(3 * kTubeVertices);
  const float phase = 0.7f, squareness = 0.3f, offset = -13;
  GenerateTube(positions.data(), normals.data(), phase, squareness, offset);
  for (int i = 0; i < kTubeSide; ++i) {
    const float f = -45 + 90.0f * i / 24;
    for (int n = 0; n < kTubeSide; ++n) {
      const float* p = &positions[3 * (i * kTubeSide + n)];
      const float* N = &normals[3 * (i * kTubeSide + n)];
      ASSERT_NEAR(N[1], std::sin(phase + 0.2 * i), 1e-5) << i;
      const double theta = (n + 1) * 6.28318 / 24;
      const double c = std::cos(theta), q = std::sin(theta);
      ASSERT_NEAR(N[0], c * c * c + squareness * (c - c * c * c), 1e-5);
      ASSERT_NEAR(N[2], q * q * q + squareness * (q - q * q * q), 1e-5);
      const double o = 1.5 * N[1] + 5;
      const double u = N[0] * o + offset;
      ASSERT_NEAR(std::hypot(p[0], p[1]), std::sqrt(std::hypot(u, f)), 1e-4) << i << "," << n;
      ASSERT_NEAR(std::atan2(p[1], p[0]), std::atan2(f, u), 1e-4) << i << "," << n;
      ASSERT_NEAR(p[2], o * N[2], 1e-4);
    }
    // The 25th vertex closes the ring where the first began.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(positions[3 * (i * kTubeSide + 24) + k], positions[3 * i * kTubeSide + k], 1e-4);
  }
}

// Row 12 lies across the warp's origin (f = 0). With the last ring vertex at
// X = 1 (cos of a whole turn), an offset of minus the ring radius puts that
// vertex exactly on the origin, and there it stays.
TEST(TunelTube, APointOnTheWarpOriginStaysThere) {
  std::vector<float> positions(3 * kTubeVertices), normals(3 * kTubeVertices);
  const float phase = 0.25f;
  float rowPhase = phase;
  for (int i = 0; i < 12; ++i) rowPhase += 0.2f;  // the same float steps as the rows
  const float radius = 1.5f * std::sin(rowPhase) + 5;
  GenerateTube(positions.data(), normals.data(), phase, 1, -radius);
  const int v = 12 * kTubeSide + 23;  // theta = 24 steps, a whole turn
  ASSERT_EQ(normals[3 * v], 1.0f);
  EXPECT_EQ(positions[3 * v], 0.0f);
  EXPECT_EQ(positions[3 * v + 1], 0.0f);
  // Its neighbour on the ring is off the origin, as the warp's square root says.
  EXPECT_GT(std::hypot(positions[3 * v - 3], positions[3 * v - 2]), 0.1f);
}

struct FadeCase {
  int t;
  float fadeAlpha, multiplier, fanAlpha;
};

TEST(TunelFade, FixedTimesOfTheTimeline) {
  const FadeCase cases[] = {
      {100000, 1, 1, 0.9f},
      {125596, 1, 1, 0.9f},  // the fade starts after this time
      {126586, 0.5f, 1, 0.9f},
      {127576, 0, 1, 0.9f},  // lines gone; the multiplier and fan still unchanged
      {127577, -0.000505f, 100.0586f, 1.0f},  // the jumps
      {128576, -0.505050f, 167.1842f, 0.914153f},
      {129000, 0, 200.8536f, 0.825921f},  // alpha clamped to 0 from here
      {131000, 0, 401.2902f, -0.006456f},
  };
  for (const FadeCase& c : cases) {
    EXPECT_NEAR(TunelFadeAlpha(c.t), c.fadeAlpha, 2e-6) << c.t;
    EXPECT_NEAR(TunelFadeMultiplier(c.t), c.multiplier, 1e-3) << c.t;
    EXPECT_NEAR(TunelFanAlpha(c.t), c.fanAlpha, 2e-6) << c.t;
  }
}

struct DivisorCase {
  float h, multiplier;
  bool loud;
  int divisor;
};

TEST(TunelFill, DivisorWithAndWithoutLoudMusic) {
  const DivisorCase cases[] = {
      {0, 1, false, 100},    // one quad in a hundred at the start
      {0.05f, 1, false, 50},
      {0.098f, 1, false, 2},  // one in two from here
      {0.5f, 1, false, 2},
      {0, 100.0586f, false, 10005},  // just after the fade: rare at once
      {0.5f, 200.8536f, false, 401},
      {0, 1e9f, false, INT_MAX},  // far past the fade: held at the largest int
      {0, 1, true, 1},            // loud: every quad
      {0.5f, 200.8536f, true, 1},
  };
  for (const DivisorCase& c : cases)
    EXPECT_EQ(TunelFillDivisor(c.h, c.multiplier, c.loud), c.divisor) << c.h << " " << c.multiplier;
}

bool IsOrange(const Rgb& c) { return c.r >= 60 && c.g >= c.r * 0.45 && c.g <= c.r * 0.75 && c.b <= c.r * 0.35; }

const Rgb kBackground{40, 40, 160};
// Faces turned from the light show only the ambient term: the default
// scene ambient 0.2 times the default material ambient 0.2.
const Rgb kAmbientOnly{10, 10, 10};

struct MusicCase {
  const char* label;
  double amplitude;  // of a square wave, level amplitude × 128; below 0: no channel
  bool loud;
};

void PrintTo(const MusicCase& c, std::ostream* out) { *out << c.label; }

class TunelFrameTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    tunel.Init();
    tunel.AddEvent(0, 20000, 0, nullptr);
    ASSERT_GE(tunel.Load(), 1.0f);
  }
  void TearDown() override {
    tunel.Free();
    music.Free();
    GLTest::TearDown();
  }

  void OpenMusic(double amplitude) {
    ASSERT_TRUE(WriteSound("square.wav", kFloatWav, 44100, 1, 2 * 44100,
                           [&](long i, int) { return (i / 50) % 2 ? -amplitude : amplitude; }));
    music.Init();
    music.AddEvent(0, 20000, 0, musicLine.data());
    ASSERT_GE(music.Load(), 1.0f);
    music.Render(0, music.events);
    AudioLibrary::SetManualTimeMs(500);
  }

  // Draws the frame at t over the background; returns the share of the
  // background left untouched.
  double DrawAndMeasure(int t) {
    draw::ClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
    tunel.Render(t, tunel.events);
    draw::Finish();
    std::vector<unsigned char> frame(640 * 480 * 3);
    glReadBuffer(GL_BACK);
    ReadRgbPixels(0, 0, 640, 480, frame.data());
    long untouched = 0;
    for (size_t k = 0; k < frame.size(); k += 3)
      untouched += Rgb{frame[k], frame[k + 1], frame[k + 2]} == kBackground;
    return untouched / (640.0 * 480.0);
  }

  TempDir dir;
  ManualMusicClock clock;
  MusicEffect music;
  TunelEffect tunel;
  std::string musicLine = "square.wav";
};

class TunelMusicFrameTest : public TunelFrameTest, public ::testing::WithParamInterface<MusicCase> {};

// Half-way through the event the zoom has settled and one quad in two is
// solid; loud music fills every quad, so nothing of the background shows.
TEST_P(TunelMusicFrameTest, OrangeTubesSolidWhenTheMusicIsLoud) {
  const MusicCase& c = GetParam();
  if (c.amplitude >= 0) OpenMusic(c.amplitude);
  ASSERT_EQ(TunelMusicIsLoud(), c.loud);
  double background = DrawAndMeasure(10000);
  if (c.loud) {
    EXPECT_LT(background, 0.005);
  } else {
    EXPECT_GT(background, 0.05);
    EXPECT_LT(background, 0.5);
  }
  // A lit face of the leftmost tube, a face turned away at the centre.
  EXPECT_PRED1(IsOrange, ReadPixel(100, 240)) << ReadPixel(100, 240);
  EXPECT_PRED3(Near, ReadPixel(320, 240), kAmbientOnly, 1);
}

INSTANTIATE_TEST_SUITE_P(Music, TunelMusicFrameTest,
                         ::testing::Values(MusicCase{"noChannel", -1, false},
                                           MusicCase{"level76Quiet", 0.59375, false},
                                           MusicCase{"level77Loud", 0.6015625, true}),
                         [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.label); });

// After the fade-out the wire lines are transparent and only one quad in
// hundreds is solid: the background shows almost everywhere.
TEST_F(TunelFrameTest, AfterTheFadeOutLittleIsLeft) {
  tunel.events->start = 110000;
  EXPECT_GT(DrawAndMeasure(128000), 0.85);
  // Before the fade at the same progress much more of it is covered.
  tunel.events->start = 100000;
  EXPECT_LT(DrawAndMeasure(118000), 0.5);
}

}  // namespace
