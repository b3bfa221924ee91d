#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstdint>
#include <string>

#include "../resources/TestPictures.h"
#include "OutlineShapes.h"
#include "display/draw/Draw.h"
#include "effects/beats.h"
#include "effects/death.h"
#include "platform/Random.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// The generator's next value after the given seed, by its formula.
int FirstDrawAfter(unsigned seed) {
  uint32_t state = seed * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

struct MorphCase {
  float p;
  int first, second;
  float blend;
};

void PrintTo(const MorphCase& c, std::ostream* out) { *out << "p=" << c.p; }

class DeathMorphTest : public ::testing::TestWithParam<MorphCase> {};

TEST_P(DeathMorphTest, PairAndBlendWrapAfterThirteen) {
  const MorphCase& c = GetParam();
  DeathMorph morph = DeathMorphAt(c.p);
  EXPECT_EQ(morph.first, c.first);
  EXPECT_EQ(morph.second, c.second);
  EXPECT_FLOAT_EQ(morph.blend, c.blend);
}

INSTANTIATE_TEST_SUITE_P(Positions, DeathMorphTest,
                         ::testing::Values(MorphCase{0, 0, 1, 0}, MorphCase{0.25f, 0, 1, 0.25f},
                                           MorphCase{6.5f, 6, 7, 0.5f}, MorphCase{11.75f, 11, 12, 0.75f},
                                           MorphCase{12.5f, 12, 0, 0.5f}, MorphCase{13, 0, 1, 0},
                                           MorphCase{14.25f, 1, 2, 0.25f}));

struct BandCase {
  float m;
  float top;
  int parity;     // after the call, from a parity of 1 and a zoom offset of 2
  float zoom;
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << "m=" << c.m; }

class DeathBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(DeathBandTest, TopBandParityAndZoom) {
  const BandCase& c = GetParam();
  DeathState state;
  state.parity = 1;
  state.zoomOffset = 2;
  EXPECT_FLOAT_EQ(DeathTopBand(c.m, &state), c.top);
  EXPECT_EQ(state.parity, c.parity);
  EXPECT_FLOAT_EQ(state.zoomOffset, c.zoom);
}

INSTANTIATE_TEST_SUITE_P(Counts, DeathBandTest,
                         ::testing::Values(BandCase{0, 0, 0, 2}, BandCase{0.9f, 0.9f, 0, 2}, BandCase{3.5f, 3.5f, 1, 2},
                                           BandCase{14, 14, 0, 2}, BandCase{14.5f, 14, 1, 0.5f},
                                           BandCase{20, 14, 1, 6}));

TEST(DeathTest, LowerBoundRisesFromTheFadeOutTimeToFourteenAtTheEnd) {
  DeathState state;
  EffectEvent event;
  event.start = 20000;
  event.duration = 10000;  // ends at 30000, 1440 ms after the fade-out time
  EXPECT_FLOAT_EQ(DeathLowerBound(28560, event, &state), 0);
  EXPECT_FALSE(state.endFactorKnown);
  EXPECT_NEAR(DeathLowerBound(29280, event, &state), 7, 1e-4);
  EXPECT_TRUE(state.endFactorKnown);
  EXPECT_NEAR(DeathLowerBound(30000, event, &state), 14, 1e-4);

  // The factor stays from the first event: a later, longer one reaches only half.
  EffectEvent longer;
  longer.start = 20000;
  longer.duration = 20000;
  EXPECT_NEAR(DeathLowerBound(30000, longer, &state), 7, 1e-4);
}

struct WindowCase {
  int t;
  bool shown;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << "t=" << c.t; }

class DeathCreditsWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DeathCreditsWindowTest, StrictlyBetweenTheTwoTimes) {
  EXPECT_EQ(DeathShowsCredits(GetParam().t), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Times, DeathCreditsWindowTest,
                         ::testing::Values(WindowCase{0, false}, WindowCase{17647, false}, WindowCase{17648, true},
                                           WindowCase{22000, true}, WindowCase{26365, true},
                                           WindowCase{26366, false}, WindowCase{40000, false}));

TEST(DeathTest, BeatMovesTheSelectionByTheParityOfOneDraw) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (int from = 0; from < 3; ++from) {
      DeathState state;
      state.selected = from;
      Srand(seed);
      DeathSelectOnBeat(1, &state);
      int expected = FirstDrawAfter(seed) % 2 ? (from + 2) % 3 : (from + 1) % 3;
      EXPECT_EQ(state.selected, expected) << "seed " << seed << " from " << from;
    }
  }
}

TEST(DeathTest, NoBeatLeavesSelectionAndGeneratorAlone) {
  DeathState state;
  Srand(42);
  DeathSelectOnBeat(0, &state);
  EXPECT_EQ(state.selected, 0);
  EXPECT_EQ(Rand(), FirstDrawAfter(42));
}

TEST(DeathTest, BlackBandsTakeEveryFewthSample) {
  const int* indices = DeathSparseSampleIndices();
  EXPECT_EQ((std::vector<int>(indices, indices + 5)), (std::vector<int>{0, 5, 11, 17, 23}));
  EXPECT_EQ(indices[kDeathSparseSamples - 1], 293);
}

// A band strip with the jitter taken out: outer and inner ring alternate and
// the first pair closes it.
TEST(DeathTest, BandStripAlternatesOuterAndInnerAndCloses) {
  float outline[2 * kOutlineSamples];
  for (int i = 0; i < kOutlineSamples; ++i) {
    outline[2 * i] = 0.01f * i;
    outline[2 * i + 1] = 1;
  }
  static float vertices[2 * kDeathMaxStripVertices];
  Srand(7);
  int count = DeathBuildBand(outline, 3, 2, true, vertices);
  ASSERT_EQ(count, 2 * (kDeathSparseSamples + 1));
  // Sample 1 is outline point 5: outer (300 × 0.05, 300), inner (200 × 0.05, 200), jitter within 10.
  EXPECT_NEAR(vertices[4], 15, 10);
  EXPECT_NEAR(vertices[5], 300, 10);
  EXPECT_NEAR(vertices[6], 10, 10);
  EXPECT_NEAR(vertices[7], 200, 10);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(vertices[2 * count - 4 + c], vertices[c]);
  EXPECT_EQ(DeathBuildBand(outline, 3, 2, false, vertices), 2 * (kOutlineSamples + 1));
}

// Drawing with real OpenGL: a white screen, circle outlines, credit pictures.
class DeathDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    death.Init();
  }
  void TearDown() override {
    death.Free();
    GLTest::TearDown();
  }

  void DrawAt(int t, int start, int duration) {
    death.AddEvent(start, duration, 0, nullptr);
    death.Load();
    draw::ClearColor(1, 1, 1, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
    death.Render(t, death.events);
  }

  TempDir dir;
  DeathEffect death;
};

// 1.5 bands after the slide: the inner one (black) fills the centre up to
// about 50 units, the outer one darkens out to about 150.
TEST_F(DeathDrawTest, InnerBandIsBlackAndOuterBandDarkens) {
  WriteDeathOutlines(1, false);
  const int start = 20000, duration = 40000;
  const int t = start + 1500;  // h = 0.0375, m = 1.5
  DrawAt(t, start, duration);
  float u = 15 * 0.0375f;
  int cx = static_cast<int>(std::lround(320 + 30 * std::cos(2 * u) * std::cos(4 * u)));
  int cy = static_cast<int>(std::lround(240 + 22 * std::sin(3 * u) * std::cos(4 * u)));
  EXPECT_EQ(ReadPixel(cx, cy), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(cx + 25, cy), (Rgb{0, 0, 0}));
  // Darkened by a tenth once or more (the jittered quads overlap), never blackened.
  for (Rgb ring : {ReadPixel(cx + 100, cy), ReadPixel(cx, cy - 100), ReadPixel(cx - 100, cy)}) {
    EXPECT_TRUE(ring.r == ring.g && ring.g == ring.b) << ring;
    EXPECT_LE(ring.r, 230) << ring;
    EXPECT_GE(ring.r, 100) << ring;
  }
  EXPECT_EQ(ReadPixel(cx + 200, cy), (Rgb{255, 255, 255}));
  EXPECT_EQ(ReadPixel(5, 5), (Rgb{255, 255, 255}));
}

// Before the centring time the figure sits right of the centre by the slide.
TEST_F(DeathDrawTest, SlidesInFromTheRight) {
  WriteDeathOutlines(1, false);
  const int start = 16000, duration = 40000;
  const int t = start + 1500;  // slide 320 - 320 × 1500 / 1647
  DrawAt(t, start, duration);
  float u = 15 * 0.0375f;
  float slide = 320 - 320 * 1500.0f / 1647;
  int cx = static_cast<int>(std::lround(320 + slide + 30 * std::cos(2 * u) * std::cos(4 * u)));
  int cy = static_cast<int>(std::lround(240 + 22 * std::sin(3 * u) * std::cos(4 * u)));
  EXPECT_EQ(ReadPixel(cx, cy), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(cx - 200, cy), (Rgb{255, 255, 255}));
}

// Each credit picture: white with a black square in its own place. The
// selected one is an opaque black silhouette, the others darken by a quarter.
TEST_F(DeathDrawTest, CreditsAreDarkSilhouettesTheSelectedOneFully) {
  WriteDeathOutlines(0.05f, false);  // bands within about 90 units of the centre
  for (int i = 0; i < kDeathCreditCount; ++i) {
    ASSERT_TRUE(WriteTestJpeg(std::string("data/") + kDeathCreditFiles[i], 640, 480, 1,
                              [i](int x, int y, unsigned char* p) {
                                p[0] = (y >= 20 && y < 80 && x >= 20 + 200 * i && x < 80 + 200 * i) ? 0 : 255;
                              }));
  }
  DeathRunState().selected = 1;
  BeatFlag = 0;
  DrawAt(20000, 18000, 20000);
  EXPECT_TRUE(Near(ReadPixel(50, 50), Rgb{191, 191, 191}, 2)) << ReadPixel(50, 50);
  EXPECT_EQ(ReadPixel(250, 50), (Rgb{0, 0, 0}));
  EXPECT_TRUE(Near(ReadPixel(450, 50), Rgb{191, 191, 191}, 2)) << ReadPixel(450, 50);
  EXPECT_EQ(ReadPixel(150, 50), (Rgb{255, 255, 255}));
  EXPECT_EQ(ReadPixel(600, 400), (Rgb{255, 255, 255}));

  // Outside the window the credits are gone.
  draw::Clear(draw::ClearBuffers::Color);
  death.Render(26366, death.events);
  EXPECT_EQ(ReadPixel(250, 50), (Rgb{255, 255, 255}));
}

// A colour picture is inverted whole: its lower rows become a silhouette too.
TEST_F(DeathDrawTest, ColourCreditPictureIsInvertedWhole) {
  WriteDeathOutlines(0.05f, false);
  ASSERT_TRUE(WriteTestJpeg(std::string("data/") + kDeathCreditFiles[0], 640, 480, 3,
                            [](int x, int y, unsigned char* p) {
                              unsigned char v = (y >= 400 && y < 460 && x >= 20 && x < 80) ? 0 : 255;
                              p[0] = p[1] = p[2] = v;
                            }));
  DrawAt(20000, 18000, 20000);
  EXPECT_EQ(ReadPixel(50, 430), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(150, 430), (Rgb{255, 255, 255}));
}

// Nothing to read: each missing file is named once, nothing is drawn, no crash.
TEST_F(DeathDrawTest, MissingFilesAreNamedOnceAndLeftOut) {
  testing::internal::CaptureStderr();
  DrawAt(20000, 18000, 20000);
  death.Render(21000, death.events);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 10) << said;
  EXPECT_NE(said.find("\"cercle.dat\""), std::string::npos) << said;
  EXPECT_NE(said.find("\"pic_credits_tarvo.jpg\""), std::string::npos) << said;
  EXPECT_EQ(ReadPixel(320, 240), (Rgb{255, 255, 255}));
}

// One short file: it is named, its morph partner takes its place, the rest draws.
TEST_F(DeathDrawTest, ShortOutlineIsNamedAndItsPartnerDrawn) {
  WriteDeathOutlines(1, false);
  std::vector<unsigned char> bytes = EncodeOutline(CircleOutline(1));
  bytes.resize(bytes.size() - 1);
  WriteOutlineFile("data/cercle.dat", bytes);
  testing::internal::CaptureStderr();
  DrawAt(20000 + 1500, 20000, 40000);  // morph position 0.5625: between cercle.dat and etoile3.dat
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"cercle.dat\" has no points or is shorter"), std::string::npos) << said;
  EXPECT_EQ(said.find("etoile"), std::string::npos) << said;
  EXPECT_EQ(ReadPixel(320, 240), (Rgb{0, 0, 0}));
}

}  // namespace
