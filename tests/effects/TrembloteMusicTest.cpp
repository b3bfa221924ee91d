// tremblote with a real music channel played by the manual clock: the
// trembling's size follows the square of the level heard at the frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "../music/SoundFiles.h"
#include "../resources/TestPictures.h"
#include "FilmPixels.h"
#include "effects/tremblote.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicEffect.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

constexpr int kDrawTime = 750;

struct LevelCase {
  const char* label;
  double amplitude;  // of a square wave: its level is amplitude × 128
  int level;
  float trembling;   // 3 × (level / 128)²
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.label; }

class TrembloteMusicTest : public GLTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    music.Init();
    tremblote.Init();
  }
  void TearDown() override {
    tremblote.Free();
    music.Free();
    GLTest::TearDown();
  }

  TempDir dir;
  ManualMusicClock clock;
  MusicEffect music;
  TrembloteEffect tremblote;
  std::string musicLine = "square.wav";
  std::string line = "pic_square.jpg nomask.jpg";
};

TEST_P(TrembloteMusicTest, TremblingFollowsTheSquaredLevel) {
  const LevelCase& c = GetParam();
  ASSERT_TRUE(WriteSound("square.wav", kFloatWav, 44100, 1, 2 * 44100,
                         [&](long i, int) { return (i / 50) % 2 ? -c.amplitude : c.amplitude; }));
  ASSERT_TRUE(WriteTestJpeg("data/pic_square.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  music.AddEvent(0, 10000, 0, musicLine.data());
  ASSERT_GE(music.Load(), 1.0f);
  music.Render(0, music.events);
  AudioLibrary::SetManualTimeMs(kDrawTime);
  ASSERT_EQ(MusicLevel(false), c.level);
  EXPECT_FLOAT_EQ(TrembloteAmplitude(), c.trembling);

  tremblote.AddEvent(0, 10000, 0, line.data());
  ASSERT_GE(tremblote.Load(), 1.0f);
  TrembloteOffset o[kTrembloteCopies];
  TrembloteOffsets(kDrawTime, c.trembling, o);
  ClearScreen(1, 1, 1);
  tremblote.Render(kDrawTime, tremblote.events);
  // The black copy lies on top wherever it is.
  EXPECT_PRED3(Near, ReadPixel(32 + o[2].dx, 32 + o[2].dy), (Rgb{0, 0, 0}), 2);
  if (c.level == 0) {
    // Every copy exactly in place: black up to the picture's edge, white beyond.
    EXPECT_PRED3(Near, ReadPixel(62, 62), (Rgb{0, 0, 0}), 2);
    EXPECT_EQ(ReadPixel(65, 30), (Rgb{255, 255, 255}));
    EXPECT_EQ(ReadPixel(30, 65), (Rgb{255, 255, 255}));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TrembloteMusicTest,
                         ::testing::Values(LevelCase{"silence", 0, 0, 0}, LevelCase{"level64", 0.5, 64, 0.75f},
                                           LevelCase{"fullScale", 1.0, 128, 3}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.label); });

}  // namespace
