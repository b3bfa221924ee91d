// q2capture run in the test's process: the frames it draws and their times,
// its command line, its failures, and the video with its sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "Capture.h"
#include "CaptureFiles.h"
#include "SoundFiles.h"
#include "core/Effect.h"
#include "core/Script.h"
#include "music/MusicEffect.h"
#include "support/TempDir.h"

namespace {

int Capture(std::vector<const char*> args) { return CaptureMain(static_cast<int>(args.size()), args.data()); }

// Black to red over the first second, then red to blue over the next.
constexpr char kFadeScript[] = "@color 0 0 1000 1 0 0 1\n@color 0 1000 2000 0 0 1 1\n";

struct FrameCase {
  const char* name;
  std::vector<const char*> args;
  std::vector<Rgb> colors;  // of frame00000.png, frame00001.png, ...
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class CaptureFramesTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CaptureFramesTest, WritesEachFrameLosslesslyAsDrawnAtItsTime) {
  TempDir dir;
  dir.Write("data/script.txt", kFadeScript);
  std::vector<const char*> args = GetParam().args;
  args.insert(args.end(), {"--frames", "out"});
  ASSERT_EQ(Capture(args), 0);

  const std::vector<Rgb>& colors = GetParam().colors;
  for (size_t n = 0; n < colors.size(); ++n) {
    std::string path = CaptureFramePath("out", static_cast<int64_t>(n));
    SCOPED_TRACE(path);
    PngPicture frame;
    ASSERT_TRUE(ReadPng(path, &frame));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    for (auto [x, y] : {std::pair{320, 240}, {0, 0}, {639, 479}})
      EXPECT_TRUE(Near(frame.At(x, y), colors[n], 1)) << frame.At(x, y) << " at " << x << "," << y;
  }
  EXPECT_FALSE(Exists(CaptureFramePath("out", static_cast<int64_t>(colors.size()))));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CaptureFramesTest,
    ::testing::Values(
        // 0, 500, 1000, 1500 ms up to the timeline's end at 2000.
        FrameCase{"WholeTimeline", {"--fps", "2"}, {{0, 0, 0}, {128, 0, 0}, {255, 0, 0}, {128, 0, 128}}},
        // 700, 950, 1200, 1450 ms.
        FrameCase{"FromToFps", {"--from", "700", "--to", "1600", "--fps=4"},
                  {{179, 0, 0}, {242, 0, 0}, {204, 0, 51}, {140, 0, 115}}},
        // The one frame of --frame is checked in CaptureSingleFrame below.
        FrameCase{"LastMillisecond", {"--from", "1999", "--fps", "1000"}, {{0, 0, 255}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// The colour fade carries on from the colour the frames before left, so the
// frame depends on them: red is reached only when the first fade was drawn.
// (One capture per test: the effects' module state lasts the process.)
struct SingleFrameCase {
  const char* name;
  std::vector<const char*> args;
  Rgb color;
};

void PrintTo(const SingleFrameCase& c, std::ostream* out) { *out << c.name; }

class CaptureSingleFrame : public ::testing::TestWithParam<SingleFrameCase> {};

TEST_P(CaptureSingleFrame, WritesTheFrameAtThatTimeAfterTheFramesBefore) {
  TempDir dir;
  dir.Write("data/script.txt", kFadeScript);
  std::vector<const char*> args = GetParam().args;
  args.push_back("one.png");
  ASSERT_EQ(Capture(args), 0);
  PngPicture frame;
  ASSERT_TRUE(ReadPng("one.png", &frame));
  EXPECT_TRUE(Near(frame.At(17, 400), GetParam().color, 1)) << frame.At(17, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Times, CaptureSingleFrame,
    ::testing::Values(
        // A quarter of the way from red to blue: 191.25 and 63.75.
        SingleFrameCase{"AfterTheFrames", {"--frame", "1250"}, {191, 0, 64}},
        SingleFrameCase{"AfterOneFrame", {"--frame", "1250", "--fps", "1"}, {191, 0, 64}},
        // Started in the second fade, as the demo started there: from black.
        SingleFrameCase{"FromInsideTheFade", {"--frame", "1250", "--from", "1100"}, {0, 0, 64}},
        SingleFrameCase{"FromTheFrame", {"--frame", "1250", "--from", "1250"}, {0, 0, 64}}),
    [](const ::testing::TestParamInfo<SingleFrameCase>& info) { return std::string(info.param.name); });

TEST(CaptureSingleFrameEnd, NoFrameAtOrPastTheTimelinesEnd) {
  TempDir dir;
  dir.Write("data/script.txt", kFadeScript);
  EXPECT_EQ(Capture({"--frame", "2000", "late.png"}), 1);
  EXPECT_FALSE(Exists("late.png"));
}

TEST(CaptureTimes, FramesFallAtExactMillisecondsUpToTheEnd) {
  struct Case {
    int fps;
    int64_t from, to;
    std::vector<int64_t> times;
  } cases[] = {
      {30, 0, 101, {0, 33, 66, 100}},
      {30, 0, 100, {0, 33, 66}},
      {7, 1000, 1500, {1000, 1142, 1285, 1428}},
      {1000, 5, 8, {5, 6, 7}},
      {1, 0, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps from " + std::to_string(c.from) + " to " + std::to_string(c.to));
    CaptureOptions options;
    options.fps = c.fps;
    options.fromMs = c.from;
    std::vector<int64_t> times;
    for (int64_t n = 0; n < CaptureFrameCount(options, c.to); ++n) times.push_back(CaptureFrameTime(options, n));
    EXPECT_EQ(times, c.times);
  }
  // No drift however far: frame 30 × 3600 of a 30 fps capture is one hour in.
  CaptureOptions options;
  EXPECT_EQ(CaptureFrameTime(options, 30 * 3600), 3600000);
}

TEST(CaptureArgs, ReadsEachUse) {
  CaptureOptions o;
  std::string error;
  const char* video[] = {"--fps", "25", "--from=1200", "--to", "4000", "--frames", "shots", "--seed", "7", "v.mp4"};
  ASSERT_TRUE(ParseCaptureArgs(10, video, &o, &error)) << error;
  EXPECT_EQ(o.mode, CaptureMode::kCapture);
  EXPECT_EQ(o.fps, 25);
  EXPECT_EQ(o.fromMs, 1200);
  EXPECT_EQ(o.toMs, 4000);
  EXPECT_EQ(o.framesDir, "shots");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.out, "v.mp4");
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);

  const char* sized[] = {"--size", "1920x1080", "v.mp4"};
  ASSERT_TRUE(ParseCaptureArgs(3, sized, &o, &error)) << error;
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);

  const char* frameOnly[] = {"--frames", "shots"};
  ASSERT_TRUE(ParseCaptureArgs(2, frameOnly, &o, &error)) << error;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.seed, kDefaultCaptureSeed);

  const char* single[] = {"--frame", "3000", "--from", "2000", "f.png"};
  ASSERT_TRUE(ParseCaptureArgs(5, single, &o, &error)) << error;
  EXPECT_EQ(o.mode, CaptureMode::kSingleFrame);
  EXPECT_EQ(o.frameMs, 3000);
  EXPECT_EQ(o.fromMs, 2000);
  EXPECT_EQ(o.out, "f.png");

  const char* bench[] = {"--bench", "--fps", "60", "--json", "b.json", "--chart=b.svg"};
  ASSERT_TRUE(ParseCaptureArgs(6, bench, &o, &error)) << error;
  EXPECT_EQ(o.mode, CaptureMode::kBench);
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.jsonPath, "b.json");
  EXPECT_EQ(o.chartPath, "b.svg");
}

// --scale draws larger and writes at the drawn size; --size alone draws at
// the whole scale nearest to filling its height; both: as asked.
TEST(CaptureArgs, ScaleAndSizeGoTogether) {
  struct ScaleCase {
    std::vector<const char*> args;
    int scale, width, height;
  };
  const ScaleCase cases[] = {
      {{"v.mp4"}, 1, 640, 480},
      {{"--scale", "2", "v.mp4"}, 2, 1280, 960},
      {{"--scale=4", "--bench"}, 4, 2560, 1920},
      {{"--size", "1920x1080", "v.mp4"}, 2, 1920, 1080},   // 1080 / 480 = 2.25
      {{"--size", "1280x720", "v.mp4"}, 2, 1280, 720},     // 1.5 rounds up
      {{"--size", "3840x2160", "v.mp4"}, 4, 3840, 2160},   // 4.5, at most 4
      {{"--size", "320x240", "v.mp4"}, 1, 320, 240},       // never below 1
      {{"--size", "1080x1920", "v.mp4"}, 2, 1080, 1920},   // the picture 1080 x 810
      {{"--size", "1920x1080", "--scale", "1", "v.mp4"}, 1, 1920, 1080},
      {{"--scale", "3", "--size", "640x480", "--frame", "10", "f.png"}, 3, 640, 480},
  };
  for (const ScaleCase& c : cases) {
    std::string joined;
    for (const char* arg : c.args) joined += std::string(arg) + " ";
    SCOPED_TRACE(joined);
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(ParseCaptureArgs(static_cast<int>(c.args.size()), c.args.data(), &o, &error)) << error;
    EXPECT_EQ(o.scale, c.scale);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
  }
}

// --times draws just the frames at the times listed.
TEST(CaptureArgs, TimesListTheFramesDrawn) {
  CaptureOptions o;
  std::string error;
  const char* args[] = {"--times", "2000,8000,127000", "--frames", "d"};
  ASSERT_TRUE(ParseCaptureArgs(4, args, &o, &error)) << error;
  EXPECT_EQ(CaptureFrameCount(o, 130000), 3);
  EXPECT_EQ(CaptureFrameCount(o, 8000), 1);
  EXPECT_EQ(CaptureFrameTime(o, 1), 8000);
  EXPECT_EQ(CaptureFrameTime(o, 2), 127000);
}

TEST(CaptureArgs, RefusesBadOnes) {
  CaptureOptions options;
  std::string error;
  std::vector<std::vector<const char*>> bad = {
      {},                                  // nothing to write
      {"--fps", "0", "v.mp4"},             // no frames per second
      {"--fps", "30x", "v.mp4"},           // not a number
      {"--from", "2000", "--to", "2000", "v.mp4"},
      {"--from", "-5", "v.mp4"},
      {"--speed", "2", "v.mp4"},
      {"v.mp4", "other.mp4"},
      {"v.mp4", "--to"},
      {"--frames"},
      {"--frame", "100"},                  // no file for the frame
      {"--frame", "100", "--to", "200", "f.png"},
      {"--frame", "100", "--from", "200", "f.png"},  // before the run-up starts
      {"--frame", "100", "--frames", "dir", "f.png"},
      {"--frame", "100", "--bench"},
      {"--bench", "v.mp4"},
      {"--json", "b.json", "v.mp4"},       // --json belongs to --bench
      {"--seed", "-1", "v.mp4"},
      {"--size", "1921x1080", "v.mp4"},    // odd: the video's colour planes are halved
      {"--size", "1920", "v.mp4"},
      {"--size", "8x8", "v.mp4"},
      {"--size", "1920x1080x2", "v.mp4"},
      {"--scale", "0", "v.mp4"},
      {"--scale", "5", "v.mp4"},
      {"--scale", "auto", "v.mp4"},        // auto is for the live window
      {"--times", "3000,2000", "--frames", "d"},   // not ascending
      {"--times", "2000,,3000", "--frames", "d"},
      {"--times", "2000", "v.mp4"},        // no video of scattered frames
      {"--times", "2000", "--from", "2500", "--frames", "d"},
  };
  for (const std::vector<const char*>& args : bad) {
    std::string joined;
    for (const char* arg : args) joined += std::string(arg) + " ";
    SCOPED_TRACE(joined);
    error.clear();
    EXPECT_FALSE(ParseCaptureArgs(static_cast<int>(args.size()), args.data(), &options, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CaptureMain(static_cast<int>(args.size()), args.data()), 2);
  }
}

TEST(CaptureFailures, ReportsWhatCannotBeDone) {
  TempDir dir;
  // No script here.
  EXPECT_EQ(Capture({"--frames", "out"}), 1);
  EXPECT_FALSE(Exists(CaptureFramePath("out", 0)));

  dir.Write("data/script.txt", kFadeScript);
  dir.Write("file", "not a folder");
  EXPECT_EQ(Capture({"--frames", "file"}), 1);
  EXPECT_EQ(Capture({"--frames", "no/such/folder"}), 1);
  // The timeline is over before --from.
  EXPECT_EQ(Capture({"--frames", "out", "--from", "2000"}), 1);
  EXPECT_FALSE(Exists(CaptureFramePath("out", 0)));
  // A video needs ffmpeg.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);
  EXPECT_EQ(Capture({"v.mp4"}), 1);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(Exists("v.mp4"));
}

// The music starts at the first frame that draws a music event.
TEST(CaptureMusic, StartsAtTheFirstFrameThatDrawsAMusicEvent) {
  MusicEffect music;
  music.Init();
  char script[] = "@music 0 1010 5000 a.wav\n@music -1 0 5000 b.wav\n";
  ParseScript(script);
  struct Case {
    int fps;
    int64_t from, to, start;
  } cases[] = {
      {30, 0, 3000, 1033},     // frames at 1000, 1033: the second one
      {1000, 0, 3000, 1010},   // exactly at the event's start
      {30, 2000, 3000, 2000},  // already playing at the first frame
      {30, 0, 1010, -1},       // never within the range
  };
  for (const Case& c : cases) {
    CaptureOptions options;
    options.fps = c.fps;
    options.fromMs = c.from;
    EXPECT_EQ(MusicStartMs(options, CaptureFrameCount(options, c.to)), c.start) << c.fps << " fps from " << c.from;
  }
  ClearRegistry();
}

// ffprobe's "codec_type,nb_frames,duration" lines of the file.
std::string Streams(const char* file) {
  return CommandOutput(std::string("ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames,duration "
                                   "-of csv=p=0 ") + file);
}

// The mean absolute sample value of the video's sound between two times, in
// 16-bit units, decoded by ffmpeg.
double Loudness(const char* file, double from, double to) {
  std::string raw = CommandOutput("ffmpeg -v error -i " + std::string(file) + " -map 0:a -ac 1 -ar 8000 -f s16le -");
  size_t first = static_cast<size_t>(from * 8000), last = std::min(raw.size() / 2, static_cast<size_t>(to * 8000));
  double sum = 0;
  for (size_t i = first; i < last; ++i) {
    unsigned bits = static_cast<unsigned char>(raw[2 * i]) | static_cast<unsigned char>(raw[2 * i + 1]) << 8;
    int16_t sample = static_cast<int16_t>(bits);
    sum += std::abs(sample);
  }
  return last > first ? sum / static_cast<double>(last - first) : -1;
}

class CaptureVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ffmpeg is not installed";
    // A steady tone for three seconds.
    ASSERT_TRUE(WriteSound("song.wav", kPcm16Wav, 44100, 1, 3 * 44100,
                           [](long i, int) { return 0.25 * ((i / 50) % 2 ? 1 : -1); }));
  }
  TempDir dir;
};

TEST_F(CaptureVideo, HasEveryFrameAndTheMusicCutToTheirLength) {
  dir.Write("data/script.txt", std::string(kFadeScript) + "@music 0 0 2000 song.wav\n");
  ASSERT_EQ(Capture({"--fps", "10", "--from", "500", "out.mp4"}), 0);
  std::string streams = Streams("out.mp4");
  EXPECT_NE(streams.find("video,1.500000,15"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio,1.5"), std::string::npos) << streams;
  EXPECT_GT(Loudness("out.mp4", 0.1, 1.4), 3000);
}

// Music that starts after the first frame is silent in the video until then.
TEST_F(CaptureVideo, MusicStartingLaterIsHeardFromItsStart) {
  dir.Write("data/script.txt", std::string(kFadeScript) + "@music 0 1000 2000 song.wav\n");
  ASSERT_EQ(Capture({"--fps", "10", "out.mp4"}), 0);
  std::string streams = Streams("out.mp4");
  EXPECT_NE(streams.find("video,2.000000,20"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio,2.0"), std::string::npos) << streams;
  EXPECT_LT(Loudness("out.mp4", 0.1, 0.9), 100);
  EXPECT_GT(Loudness("out.mp4", 1.1, 1.9), 3000);
}

// ffmpeg refusing the output is a failure, not a finished capture.
TEST_F(CaptureVideo, FailsWhenFfmpegCannotWriteTheVideo) {
  dir.Write("data/script.txt", kFadeScript);
  testing::internal::CaptureStderr();
  int status = Capture({"--fps", "10", "no/such/folder/out.mp4"});
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("ffmpeg"), std::string::npos) << said;
  EXPECT_EQ(said.find("wrote"), std::string::npos) << said;
}

}  // namespace
