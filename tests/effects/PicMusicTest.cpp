// "fademusic" with a real music channel: the manual clock plays a synthetic
// file without a sound device, so the level the pic effect reads at the
// drawn time is the file's own.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../resources/TestPictures.h"
#include "../music/SoundFiles.h"
#include "display/draw/Draw.h"
#include "effects/pic.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicEffect.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

const Rgb kBackground{102, 153, 204};
constexpr int kPicStart = 0;
constexpr int kPicDuration = 1000;
// Three quarters into the event: a plain time fade would leave a quarter of
// the background, which none of the music cases below expects.
constexpr int kDrawTime = 750;

struct MusicFadeCase {
  const char* label;
  double amplitude;  // of a square wave: its level is amplitude × 128 exactly
  bool started;      // whether the music effect has rendered (and so started)
  const char* blend;
  int level;    // what MusicLevel must answer at the drawn time
  double keep;  // share of the background left visible under the picture
};

void PrintTo(const MusicFadeCase& c, std::ostream* out) { *out << c.label; }

class PicMusicFadeTest : public GLTest, public ::testing::WithParamInterface<MusicFadeCase> {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    music.Init();
    pic.Init();
  }
  void TearDown() override {
    pic.Free();
    music.Free();
    GLTest::TearDown();
  }

  TempDir dir;
  ManualMusicClock clock;
  MusicEffect music;
  PicEffect pic;
  std::string musicLine = "square.wav";
  std::string picLine;
};

TEST_P(PicMusicFadeTest, DarknessFollowsTheMusicLevel) {
  const MusicFadeCase& c = GetParam();
  // A 441 Hz square wave of constant amplitude for two seconds.
  ASSERT_TRUE(WriteSound("square.wav", kFloatWav, 44100, 1, 2 * 44100,
                         [&](long i, int) { return (i / 50) % 2 ? -c.amplitude : c.amplitude; }));
  ASSERT_TRUE(WriteTestJpeg("data/pic_colour.jpg", 64, 64, 3, SolidRgb(200, 100, 50)));

  music.AddEvent(0, 10000, 0, musicLine.data());
  ASSERT_GE(music.Load(), 1.0f);
  ASSERT_TRUE(HasMusicChannel());
  if (c.started) music.Render(0, music.events);
  AudioLibrary::SetManualTimeMs(kDrawTime);
  ASSERT_EQ(MusicLevel(false), c.level);

  picLine = std::string(c.blend) + " pic_colour.jpg x centre centre fademusic";
  pic.AddEvent(kPicStart, kPicDuration, 0, picLine.data());
  while (pic.Load() < 1.0f) {
  }
  draw::ClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  pic.Render(kDrawTime, pic.events);

  auto shade = [&](int v) { return static_cast<int>(std::lround(v * c.keep)); };
  const Rgb expected{shade(kBackground.r), shade(kBackground.g), shade(kBackground.b)};
  // The 64 × 64 picture sits centred at (288, 208); probe inside near its corners too.
  for (int x : {290, 320, 349})
    for (int y : {210, 240, 269}) EXPECT_PRED3(Near, ReadPixel(x, y), expected, 3) << x << "," << y;
  // Outside the picture nothing is darkened.
  EXPECT_EQ(ReadPixel(286, 240), kBackground);
  EXPECT_EQ(ReadPixel(320, 273), kBackground);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PicMusicFadeTest,
    ::testing::Values(MusicFadeCase{"level64FullyBlack", 0.5, true, "alpha", 64, 0.0},
                      MusicFadeCase{"level100HeldAtBlack", 0.78125, true, "alpha", 100, 0.0},
                      MusicFadeCase{"level32Half", 0.25, true, "alpha", 32, 0.5},
                      MusicFadeCase{"level16Quarter", 0.125, true, "alpha", 16, 0.75},
                      // The channel exists but is silent until started: no darkening
                      // at all, not the time fade.
                      MusicFadeCase{"notStartedNoDarkening", 0.5, false, "alpha", 0, 1.0},
                      // Blending stays off in the "no" mode, so any level draws opaque black.
                      MusicFadeCase{"noModeOpaqueAtLevel32", 0.25, true, "no", 32, 0.0}),
    [](const ::testing::TestParamInfo<MusicFadeCase>& info) { return std::string(info.param.label); });

}  // namespace
