// The music effect and the music queries, played through SDL's silent
// "dummy" audio driver or its "disk" driver, which writes what is played to
// a raw file of interleaved stereo floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "support/TempDir.h"
#include "core/Timeline.h"
#include "core/Script.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicEffect.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "resources/DataFileCache.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A mono sine of 441 Hz whose every period holds its exact peak.
void WriteTone(const std::string& path, int channels, double left, double right, double seconds = 3) {
  ASSERT_TRUE(WriteSound(path, kFloatWav, 44100, channels, static_cast<long>(seconds * 44100),
                         [&](long i, int c) { return (c == 0 ? left : right) * std::sin(2 * kPi * i / 100.0); }));
}

// Every frame carries its own index: frame i reads (i + 1) / 2^21.
constexpr double kRampScale = 2097152.0;
void WriteRamp(const std::string& path, double seconds) {
  ASSERT_TRUE(WriteSound(path, kFloatWav, 44100, 1, static_cast<long>(seconds * 44100),
                         [](long i, int) { return (i + 1) / kRampScale; }));
}

// The left samples that the disk driver wrote.
std::vector<float> ReadPlayed(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> data;
  float frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) data.push_back(frame[0]);
  return data;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    StartOffset = 0;
    effect.Init();
  }
  void TearDown() override {
    effect.Free();
    ClearRegistry();
    StartOffset = 0;
  }
  void UseDiskDriver() {
    played = dir.path() + "/played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  }
  void Script(const std::string& text) {
    script.assign(text.begin(), text.end());
    script.push_back('\0');
    ParseScript(script.data());
  }
  void Frame(int t) { RenderFrame(t, HighestLayer()); }

  TempDir dir;
  MusicEffect effect;
  std::vector<char> script;
  std::string played;
};

TEST_F(MusicTest, WithoutADeviceSaysSoAndRunsSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  WriteTone("tone.wav", 2, 0.5, 0.5);
  Script("@music 0 0 1000 tone.wav\r\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(effect.Load(), 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Init error !\n");
  EXPECT_FALSE(HasMusicChannel());
  Frame(0);
  EXPECT_EQ(MusicLevel(false), 0);
}

struct BadFileCase {
  const char* script;
  const char* named;  // part of the message
};

class BadFileTest : public MusicTest, public ::testing::WithParamInterface<BadFileCase> {};

// A user must hear why the demo is silent: one line on stderr, naming the
// file when there is one.
TEST_P(BadFileTest, GivesNoChannelAndSaysSoOnce) {
  dir.Write("text.wav", "not a sound");
  Script(GetParam().script);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(effect.Load(), 1.0f);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(GetParam().named), std::string::npos) << said;
  EXPECT_NE(said.find("silent"), std::string::npos) << said;
  EXPECT_FALSE(HasMusicChannel());
  Frame(0);
  EXPECT_EQ(MusicLevel(false), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
                         ::testing::Values(BadFileCase{"@music 0 0 1000 missing.wav", "\"missing.wav\""},
                                           BadFileCase{"@music 0 0 1000 text.wav", "\"text.wav\""},
                                           BadFileCase{"@music 0 0 1000", "names no music file"}));

TEST_F(MusicTest, QueriesAnswerOnlyWhileTheMusicPlays) {
  WriteTone("tone.wav", 2, 0.5, 0.5);
  Script("@music 0 1000 5000 tone.wav\r\n");
  effect.Load();
  ASSERT_TRUE(HasMusicChannel());
  std::vector<float> bins(256, -1.0f);

  Frame(500);  // before the event: not started
  SleepMs(100);
  EXPECT_EQ(MusicLevel(false), 0);
  MusicSpectrum(256, bins.data());
  EXPECT_EQ(bins, std::vector<float>(256, -1.0f));

  Frame(1000);
  SleepMs(150);
  EXPECT_EQ(MusicLevel(false), 64);
  MusicSpectrum(256, bins.data());
  EXPECT_NE(bins, std::vector<float>(256, -1.0f));

  effect.Free();
  EXPECT_FALSE(HasMusicChannel());
  EXPECT_EQ(MusicLevel(false), 0);
  std::fill(bins.begin(), bins.end(), -1.0f);
  MusicSpectrum(256, bins.data());
  EXPECT_EQ(bins, std::vector<float>(256, -1.0f));
}

struct LiveLevelCase {
  int channels;
  double left, right;
  int level, raw;
};
std::ostream& operator<<(std::ostream& out, const LiveLevelCase& c) {
  return out << c.channels << " channels " << c.level;
}

class LiveLevelTest : public MusicTest, public ::testing::WithParamInterface<LiveLevelCase> {};

TEST_P(LiveLevelTest, MonoGivesTheLowWordStereoTheMean) {
  const LiveLevelCase& c = GetParam();
  WriteTone("tone.wav", c.channels, c.left, c.right);
  Script("@music 0 0 5000 tone.wav");
  effect.Load();
  Frame(0);
  SleepMs(150);
  EXPECT_EQ(MusicLevel(false), c.level);
  EXPECT_EQ(MusicLevel(true), c.raw);
}

INSTANTIATE_TEST_SUITE_P(Levels, LiveLevelTest,
                         ::testing::Values(LiveLevelCase{2, 100 / 128.0, 51 / 128.0, 75, 100 | 51 << 16},
                                           LiveLevelCase{2, 1.0, 1.0, 128, 128 | 128 << 16},
                                           LiveLevelCase{1, 90 / 128.0, 0, 90, 90 | 90 << 16}));

TEST_F(MusicTest, SpectrumOfWhatIsPlaying) {
  // Full scale on bin 100 of a 512-point FFT, bin 200 of a 1024-point one.
  ASSERT_TRUE(WriteSound("sine.wav", kFloatWav, 44100, 2, 3 * 44100,
                         [](long i, int) { return BinSine(1.0, 100, 512, i / 44100.0); }));
  Script("@music 0 0 5000 sine.wav");
  effect.Load();
  Frame(0);
  SleepMs(150);
  struct {
    int count, peak;
  } cases[] = {{256, 100}, {512, 200}};
  for (const auto& c : cases) {
    std::vector<float> bins(c.count);
    MusicSpectrum(c.count, bins.data());
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), c.peak) << c.count;
    EXPECT_NEAR(bins[c.peak], 1.0f, 0.05f) << c.count;
  }
  // Other counts take the 2048-point FFT but never write past count.
  std::vector<float> bins(300, -1.0f);
  MusicSpectrum(100, bins.data());
  EXPECT_LT(*std::max_element(bins.begin(), bins.begin() + 100), 0.05f);
  EXPECT_GE(*std::min_element(bins.begin(), bins.begin() + 100), 0.0f);
  EXPECT_EQ(bins[100], -1.0f);
}

struct TwoEventsCase {
  const char* first;
  const char* second;
  int level;  // -1: no channel
};
std::ostream& operator<<(std::ostream& out, const TwoEventsCase& c) {
  return out << c.first << " then " << c.second;
}

class TwoEventsTest : public MusicTest, public ::testing::WithParamInterface<TwoEventsCase> {};

TEST_P(TwoEventsTest, TheLastOneReadWinsAndStartsWithEither) {
  const TwoEventsCase& c = GetParam();
  WriteTone("loud.wav", 1, 120 / 128.0, 0);
  WriteTone("quiet.wav", 1, 40 / 128.0, 0);
  Script(std::string("@music 0 0 1000 ") + c.first + "\r\n@music 0 2000 3000 " + c.second + "\r\n");
  effect.Load();
  EXPECT_EQ(HasMusicChannel(), c.level >= 0);
  Frame(500);  // only the first event is active
  SleepMs(150);
  if (c.level >= 0) {
    EXPECT_EQ(MusicLevel(false), c.level);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TwoEventsTest,
                         ::testing::Values(TwoEventsCase{"loud.wav", "quiet.wav", 40},
                                           TwoEventsCase{"missing.wav", "quiet.wav", 40},
                                           TwoEventsCase{"loud.wav", "missing.wav", -1}));

struct SeekCase {
  int startOffset;
  long firstFrame;  // the first frame of the file that is heard
};
std::ostream& operator<<(std::ostream& out, const SeekCase& c) { return out << c.startOffset << " ms"; }

class SeekTest : public MusicTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, TheFirstSamplesPlayedAreThoseAtTheStartOffset) {
  const SeekCase& c = GetParam();
  UseDiskDriver();
  WriteRamp("ramp.wav", 31);
  StartOffset = c.startOffset;
  Script("@music 0 0 60000 ramp.wav\r\n");
  effect.Load();
  Frame(c.startOffset);
  Frame(0);  // the event's first frame when the offset is negative
  SleepMs(300);
  effect.Free();

  std::vector<float> heard = ReadPlayed(played);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0.0f) ++first;
  ASSERT_LT(first + 4410, heard.size()) << "less than 100 ms of music was played";
  EXPECT_EQ(heard[first], static_cast<float>((c.firstFrame + 1) / kRampScale));
  for (size_t j = 1; j < 4410; ++j)
    ASSERT_EQ(heard[first + j], static_cast<float>((c.firstFrame + 1 + j) / kRampScale)) << "frame " << j;
}

INSTANTIATE_TEST_SUITE_P(Offsets, SeekTest,
                         ::testing::Values(SeekCase{0, 0}, SeekCase{30000, 30 * 44100}, SeekCase{1500, 66150},
                                           SeekCase{-500, 0}));

TEST_F(MusicTest, StartsOnceInTheFirstActiveFrameAndPlaysOnAfterItsEvent) {
  UseDiskDriver();
  WriteRamp("ramp.wav", 5);
  Script("@music 0 1000 1100 ramp.wav\r\n");
  effect.Load();
  Frame(500);
  SleepMs(150);
  Frame(1000);  // starts here
  SleepMs(150);
  Frame(1050);  // must not restart
  SleepMs(150);
  Frame(1200);  // the event is over; the music goes on
  SleepMs(200);
  int levelAfterEvent = MusicLevel(false);
  effect.Free();
  EXPECT_GT(levelAfterEvent, 0);

  std::vector<float> heard = ReadPlayed(played);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0.0f) ++first;
  EXPECT_GT(first, 4410u) << "music heard before its event was active";
  // From the start on, one unbroken run of the file: ~500 ms of it.
  size_t run = 0;
  while (first + run < heard.size() && heard[first + run] == static_cast<float>((run + 1) / kRampScale)) ++run;
  EXPECT_GT(run, 44100u * 3 / 10);
  // Then only the silence after the pause at Free.
  for (size_t i = first + run; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f) << "frame " << i - first;
}

// The device plays only what the main thread has decoded and decodes
// nothing itself. SDL's disk driver with no delay plays far faster than
// real time, so it soon runs past the decoded music, with no frame of ours
// to keep the decode ahead: from there it must play silence.
TEST(AudioLibraryTest, TheDevicePlaysSilencePastTheDecodedMusic) {
  TempDir dir;
  WriteRamp("ramp.wav", 31);
  std::string played = dir.path() + "/played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  KeepDataFiles(true);  // so that the stream's decoded music is ours to look at
  int64_t decoded = 0;
  {
    AudioLibrary library;
    ASSERT_TRUE(library.Init(44100));
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_TRUE(library.Start());
    AudioHandle handle = library.StreamCreateFile("ramp.wav");
    ASSERT_NE(handle, 0u);
    std::shared_ptr<const DecodedAudio> audio = DecodeAudioFileShared("ramp.wav", 44100, 2);
    ASSERT_TRUE(audio);
    ASSERT_TRUE(library.StreamPlay(handle));
    decoded = audio->DecodedFrames();
    EXPECT_GE(decoded, AudioLibrary::kDecodeAheadSeconds * 44100);
    ASSERT_LT(decoded + 5 * 44100, audio->Frames());
    // Until the device has played 5 s past the decoded end (8 bytes a
    // frame), counted from the silence written before the stream played.
    std::error_code error;
    auto wanted = std::filesystem::file_size(played, error) + static_cast<std::uintmax_t>(decoded + 5 * 44100) * 8;
    for (int64_t start = ClockNs(); std::filesystem::file_size(played, error) < wanted;) {
      ASSERT_LT(ClockNs() - start, 120 * 1000000000LL) << "the device stopped playing";
      SleepMs(10);
    }
    EXPECT_EQ(audio->DecodedFrames(), decoded);
  }
  KeepDataFiles(false);

  std::vector<float> heard = ReadPlayed(played);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0.0f) ++first;
  ASSERT_LE(first + decoded + 4 * 44100, heard.size());
  for (int64_t j = 0; j < decoded; ++j)
    ASSERT_EQ(heard[first + j], static_cast<float>((j + 1) / kRampScale)) << "frame " << j;
  for (int64_t j = decoded; j < decoded + 4 * 44100; ++j) ASSERT_EQ(heard[first + j], 0.0f) << "frame " << j;
}

// An output that queues far ahead of what is heard (the browser's): a
// stream's first start begins as far into the music as the queue reaches,
// so that what is heard once the queue has played is where the picture is,
// and the heard position is counted without the queue.
TEST(AudioLibraryTest, AnOutputThatQueuesAheadStartsTheMusicThatFarIn) {
  constexpr int kQueued = 8820;  // 0.2 s
  TempDir dir;
  WriteRamp("ramp.wav", 5);
  std::string played = dir.path() + "/played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  PretendAudioOutputQueuedFrames(kQueued);
  int64_t heardAtStart = -1;
  {
    AudioLibrary library;
    ASSERT_TRUE(library.Init(44100));
    ASSERT_TRUE(library.Start());
    AudioHandle handle = library.StreamCreateFile("ramp.wav");
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(library.StreamPlayInStep(handle));
    heardAtStart = library.PlayedPosition(handle);
    SleepMs(200);
  }
  PretendAudioOutputQueuedFrames(0);
  // Counted without the queue: at the start, not 0.2 s into the music (the
  // device may have taken a block or two since).
  EXPECT_GE(heardAtStart, 0);
  EXPECT_LT(heardAtStart, 2048);

  std::vector<float> heard = ReadPlayed(played);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0.0f) ++first;
  ASSERT_LT(first + 4410, heard.size()) << "less than 100 ms of music was played";
  for (size_t j = 0; j < 4410; ++j)
    ASSERT_EQ(heard[first + j], static_cast<float>((kQueued + 1 + j) / kRampScale)) << "frame " << j;
}

TEST(AudioLibraryTest, FailuresGiveZeroOrFalseAndSayWhy) {
  TempDir dir;
  WriteTone("tone.wav", 1, 0.5, 0);
  AudioLibrary library;
  EXPECT_EQ(library.StreamCreateFile("tone.wav"), 0u);
  EXPECT_EQ(library.ErrorGetCode(), kAudioErrorNotInit);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(library.Init(44100));
  ASSERT_TRUE(library.Start());
  EXPECT_EQ(library.StreamCreateFile("missing.wav"), 0u);
  EXPECT_EQ(library.ErrorGetCode(), kAudioErrorFile);
  AudioHandle handle = library.StreamCreateFile("tone.wav");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(library.ChannelGetFlags(handle), kAudioMono);
  EXPECT_EQ(library.ChannelSeconds2Position(handle, 1.5f), 66150);

  EXPECT_FALSE(library.ChannelSetPosition(handle, -1));
  EXPECT_EQ(library.ErrorGetCode(), kAudioErrorPosition);
  float bins[4] = {-1, -1, -1, -1};
  EXPECT_EQ(library.ChannelGetData(handle, bins, 4, 0x12345u), -1);
  EXPECT_EQ(library.ErrorGetCode(), kAudioErrorRequest);
  // Stopped: silence, whatever the samples.
  EXPECT_EQ(library.ChannelGetLevel(handle), 0u);
  EXPECT_EQ(library.ChannelGetData(handle, bins, 4, kAudioFft512), 4);
  EXPECT_EQ(bins[0], 0.0f);

  ASSERT_TRUE(library.StreamPlay(handle));
  SleepMs(150);
  EXPECT_EQ(library.ChannelGetLevel(handle), 64u | 64u << 16);
  EXPECT_TRUE(library.ChannelPause(handle));
  EXPECT_EQ(library.ChannelGetLevel(handle), 0u);

  EXPECT_TRUE(library.StreamFree(handle));
  EXPECT_FALSE(library.StreamFree(handle));
  EXPECT_EQ(library.ErrorGetCode(), kAudioErrorHandle);
  EXPECT_EQ(library.ChannelGetLevel(handle), 0u);
  EXPECT_TRUE(library.Stop());
  EXPECT_TRUE(library.Free());
  EXPECT_FALSE(library.Free());
}

}  // namespace
