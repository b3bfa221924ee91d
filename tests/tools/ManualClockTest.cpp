// The audio layer's manual clock: with no sound device at all, the music
// queries answer for the music heard at the time the clock is set to, the
// same as the pure analysis of the decoded file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "support/TempDir.h"
#include "core/DemoDriver.h"
#include "core/Script.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicAnalysis.h"
#include "music/MusicEffect.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ClockCase {
  const char* name;
  int startOffset;   // ms, as the demo's command line gives it
  int musicStart;    // ms, start of the music event
  int lagMs;         // the music heard at t is the file at t - lagMs
  std::vector<int> times;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class ManualClockTest : public ::testing::TestWithParam<ClockCase> {
 protected:
  void SetUp() override {
    effect.Init();
  }
  void TearDown() override {
    effect.Free();
    ClearRegistry();
    StartOffset = 0;
  }

  TempDir dir;
  ManualMusicClock clock;
  MusicEffect effect;
  std::vector<char> script;
};

TEST_P(ManualClockTest, QueriesAnswerForTheMusicAtTheManualTime) {
  const ClockCase& c = GetParam();
  // Stereo, a 441 Hz tone under sawtooth envelopes of different periods, so
  // the level changes from one moment to the next and differs per channel.
  ASSERT_TRUE(WriteSound("tone.wav", kFloatWav, 44100, 2, 5 * 44100, [](long i, int channel) {
    double period = channel == 0 ? 44100.0 : 30870.0;
    double envelope = 0.1 + 0.8 * std::fmod(i, period) / period;
    return envelope * std::sin(2 * kPi * i / 100.0);
  }));
  DecodedAudio audio;
  ASSERT_TRUE(DecodeAudioFile("tone.wav", kOutputRate, kOutputChannels, &audio));

  std::string text = "@music 0 " + std::to_string(c.musicStart) + " 10000 tone.wav\n";
  script.assign(text.begin(), text.end());
  script.push_back('\0');
  ParseScript(script.data());
  StartOffset = c.startOffset;
  AudioLibrary::SetManualTimeMs(c.startOffset);
  ASSERT_GE(effect.Load(), 1.0f);
  ASSERT_TRUE(HasMusicChannel()) << "the manual clock must not need a sound device";

  std::vector<int> levels;
  for (int t : c.times) {
    SCOPED_TRACE("t = " + std::to_string(t));
    AudioLibrary::SetManualTimeMs(t);
    RenderFrame(t, HighestLayer());
    int64_t frame = FrameAtMs(audio, t - c.lagMs);
    EXPECT_EQ(MusicLevel(false), MusicLevelAt(audio, frame, false));
    EXPECT_EQ(MusicLevel(true), MusicLevelAt(audio, frame, true));
    std::vector<float> spectrum(256, -1.0f), expected(256, -2.0f);
    MusicSpectrum(256, spectrum.data());
    MusicSpectrumAt(audio, frame, 256, expected.data());
    EXPECT_EQ(spectrum, expected);
    levels.push_back(MusicLevel(false));
  }
  // The times are chosen so that the music really moves between them.
  EXPECT_NE(levels.front(), levels.back());
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, ManualClockTest,
    ::testing::Values(ClockCase{"FromTheStart", 0, 0, 0, {0, 33, 517, 999, 1733, 2400}},
                      ClockCase{"StartOffset", 1500, 0, 0, {1500, 1533, 1917, 2301, 2999, 3700}},
                      // Started later than the first frame: heard from the file's start.
                      ClockCase{"MusicEventLater", 0, 1000, 1000, {1000, 1033, 1517, 1999, 2733, 3400}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
