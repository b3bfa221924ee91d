// q2capture: the frames it writes, their times, and its failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Capture.h"
#include "SoundFiles.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"
#include "platform/JpegCodec.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The colour at (x, y from the top) of a written frame; {-1, -1, -1} when it
// cannot be read.
Rgb FramePixel(const std::string& path, int x, int y) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  JpegPicture picture;
  if (data.empty() || !DecodeJpeg(data.data(), data.size(), &picture)) return {-1, -1, -1};
  Rgb c{-1, -1, -1};
  if (picture.width == 640 && picture.height == 480 && picture.channels == 3) {
    const unsigned char* p = picture.pixels + (static_cast<size_t>(y) * picture.width + x) * 3;
    c = {p[0], p[1], p[2]};
  }
  std::free(picture.pixels);
  return c;
}

int Capture(std::vector<const char*> args) { return CaptureMain(static_cast<int>(args.size()), args.data()); }

// Black to red over the first second, then red to blue over the next.
constexpr char kFadeScript[] = "@color 0 0 1000 1 0 0 1\n@color 0 1000 2000 0 0 1 1\n";

struct FrameCase {
  const char* name;
  std::vector<const char*> args;
  std::vector<Rgb> colors;  // of frame00000.jpg, frame00001.jpg, ...
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class CaptureFramesTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CaptureFramesTest, WritesEachFrameAsDrawnAtItsTime) {
  TempDir dir;
  dir.Write("data/script.txt", kFadeScript);
  std::vector<const char*> args = GetParam().args;
  args.insert(args.end(), {"--frames-only", "out"});
  ASSERT_EQ(Capture(args), 0);

  const std::vector<Rgb>& colors = GetParam().colors;
  for (size_t n = 0; n < colors.size(); ++n) {
    std::string path = CaptureFramePath("out", static_cast<int64_t>(n));
    SCOPED_TRACE(path);
    EXPECT_TRUE(Near(FramePixel(path, 320, 240), colors[n], 3)) << FramePixel(path, 320, 240);
    EXPECT_TRUE(Near(FramePixel(path, 5, 470), colors[n], 3)) << FramePixel(path, 5, 470);
  }
  EXPECT_FALSE(Exists(CaptureFramePath("out", static_cast<int64_t>(colors.size()))));
  EXPECT_FALSE(Exists("out/capture.mp4"));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CaptureFramesTest,
    ::testing::Values(
        // 0, 500, 1000, 1500 ms up to the timeline's end at 2000.
        FrameCase{"WholeTimeline", {"--fps", "2"}, {{0, 0, 0}, {128, 0, 0}, {255, 0, 0}, {128, 0, 128}}},
        // 700, 950, 1200, 1450 ms.
        FrameCase{"FromToFps", {"--from", "700", "--to", "1600", "--fps=4"},
                  {{179, 0, 0}, {242, 0, 0}, {204, 0, 51}, {140, 0, 115}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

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

TEST(CaptureArgs, ReadsOptionsAndRefusesBadOnes) {
  CaptureOptions options;
  std::string error;
  const char* good[] = {"--fps", "25", "--from=1200", "--to", "4000", "--frames-only", "shots"};
  ASSERT_TRUE(ParseCaptureArgs(7, good, &options, &error)) << error;
  EXPECT_EQ(options.fps, 25);
  EXPECT_EQ(options.fromMs, 1200);
  EXPECT_EQ(options.toMs, 4000);
  EXPECT_TRUE(options.framesOnly);
  EXPECT_EQ(options.out, "shots");

  std::vector<std::vector<const char*>> bad = {
      {},                                  // no output folder
      {"--fps", "0", "out"},               // no frames per second
      {"--fps", "30x", "out"},             // not a number
      {"--from", "2000", "--to", "2000", "out"},
      {"--from", "-5", "out"},
      {"--speed", "2", "out"},
      {"out", "other"},
      {"out", "--to"},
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
  EXPECT_EQ(Capture({"--frames-only", "out"}), 1);
  EXPECT_FALSE(Exists(CaptureFramePath("out", 0)));

  dir.Write("data/script.txt", kFadeScript);
  dir.Write("file", "not a folder");
  EXPECT_EQ(Capture({"--frames-only", "file"}), 1);
  EXPECT_EQ(Capture({"--frames-only", "no/such/folder"}), 1);
  // The timeline is over before --from.
  EXPECT_EQ(Capture({"--frames-only", "--from", "2000", "out"}), 1);
  EXPECT_FALSE(Exists(CaptureFramePath("out", 0)));
}

// Without ffmpeg the frames are written and the way to the video is shown,
// music included: the music opened with no sound device at all.
TEST(CaptureVideo, WithoutFfmpegSaysHowToMakeTheVideo) {
  TempDir dir;
  dir.Write("data/script.txt", std::string(kFadeScript) + "@music 0 0 2000 song.wav\n");
  ASSERT_TRUE(WriteSound("song.wav", kPcm16Wav, 44100, 1, 44100, [](long, int) { return 0.25; }));
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("PATH", dir.path().c_str(), 1);
  testing::internal::CaptureStderr();
  int status = Capture({"--fps", "1", "--from", "1000", "out"});
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Exists(CaptureFramePath("out", 0)));
  EXPECT_NE(said.find("ffmpeg -hide_banner"), std::string::npos) << said;
  EXPECT_NE(said.find("out/frame%05d.jpg"), std::string::npos) << said;
  EXPECT_NE(said.find("-ss 1.000 -i song.wav"), std::string::npos) << said;
  EXPECT_FALSE(Exists("out/capture.mp4"));
}

}  // namespace

namespace {

TEST(CaptureVideo, WithFfmpegMuxesFramesAndMusic) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  dir.Write("data/script.txt", std::string(kFadeScript) + "@music 0 0 2000 song.wav\n");
  ASSERT_TRUE(WriteSound("song.wav", kPcm16Wav, 44100, 1, 3 * 44100, [](long, int) { return 0.25; }));
  ASSERT_EQ(Capture({"--fps", "10", "--from", "500", "out"}), 0);
  EXPECT_TRUE(Exists(CaptureFramePath("out", 14)));
  // Both streams, cut to the capture's 1.5 seconds.
  std::string probe = "ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 out/capture.mp4 > probe.txt";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::ifstream in("probe.txt");
  std::string streams((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(streams.find("video,1.5"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio,1.5"), std::string::npos) << streams;
}

}  // namespace
