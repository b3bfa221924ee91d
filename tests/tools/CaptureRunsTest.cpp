// q2capture run as its own program, twice or more, on a timeline that moves
// with the music: frames are the same on every run, and --frame draws the
// frame the capture writes for that time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Capture.h"
#include "CaptureFiles.h"
#include "SceneFixtures.h"
#include "SoundFiles.h"
#include "platform/JpegCodec.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

// Plasma-like colours over a colour fade, a lit triangle whose strokes
// follow the music, and a picture darkened by the music's level.
constexpr char kScript[] =
    "@music 0 0 3000 song.wav\n"
    "@color 0 0 3000 0.2 0.3 0.4 1\n"
    "@moteur 1 0 3000 triangle.sc\n"
    "@pic 2 0 3000 alpha picture.jpg none centre centre color 1 1 1 0.5 fademusic\n";

class CaptureRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("data/script.txt", kScript);
    SceneRecord scene;
    scene.meshes = {FrontTriangle({1, 1, 1})};
    scene.lights = {LightRecord{{0, -10, 0}, 0, {}}};
    scene.cameras = {FrontCamera()};
    ASSERT_TRUE(WriteSceneFile("data/triangle.sc", scene));
    std::vector<unsigned char> picture(256 * 256 * 3);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        unsigned char* p = &picture[(y * 256 + x) * 3];
        p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 128;
      }
    ASSERT_TRUE(WriteJpegFile("data/picture.jpg", picture.data(), 256, 256, 3, 90));
    // A tone swelling and falling twice a second.
    ASSERT_TRUE(WriteSound("song.wav", kPcm16Wav, 44100, 2, 4 * 44100, [](long i, int) {
      double envelope = 0.5 + 0.45 * std::sin(i * 2 * 3.14159265 * 2 / 44100);
      return envelope * std::sin(i * 2 * 3.14159265 * 330 / 44100);
    }));
  }

  // Runs the program here; its exit status.
  int Run(const std::string& args) {
    int status = -1;
    CommandOutput(std::string(build_paths::kQ2capture) + " " + args + " 2>/dev/null", &status);
    return status;
  }

  TempDir dir;
};

TEST_F(CaptureRuns, TwoCapturesGiveIdenticalFrames) {
  ASSERT_EQ(Run("--fps 10 --from 500 --to 1500 --frames a"), 0);
  ASSERT_EQ(Run("--fps 10 --from 500 --to 1500 --frames b"), 0);
  std::vector<std::string> frames;
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    std::string a = ReadFile(CaptureFramePath("a", n));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadFile(CaptureFramePath("b", n))) << "the runs differ";
    frames.push_back(a);
  }
  EXPECT_FALSE(Exists(CaptureFramePath("a", 10)));
  // The timeline does move: the music changes the frames.
  EXPECT_TRUE(frames[0] != frames[2]);
  EXPECT_TRUE(frames[2] != frames[7]);
}

TEST_F(CaptureRuns, SingleFrameIsTheCapturedFrameAtThatTime) {
  ASSERT_EQ(Run("--fps 10 --from 500 --to 1500 --frames a"), 0);
  ASSERT_EQ(Run("--fps 10 --from 500 --frame 1200 one.png"), 0);
  ASSERT_EQ(Run("--fps 10 --from 500 --frame 1200 two.png"), 0);
  std::string one = ReadFile("one.png");
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(one == ReadFile("two.png")) << "two runs differ";
  EXPECT_TRUE(one == ReadFile(CaptureFramePath("a", 7))) << "not the captured frame at 1200 ms";  // 500 + 7 × 100
  EXPECT_TRUE(one != ReadFile(CaptureFramePath("a", 6)));
}

}  // namespace
