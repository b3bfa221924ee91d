// Frames drawn at render scales 2 and 3, box-filtered back to 640 x 480,
// match the frames drawn at scale 1. The default content is made and
// q2capture draws the same sixteen moments (one or more of each of the
// sixteen effects) at each scale, in one run per scale. Per frame, the
// absolute difference of every channel of every pixel is summed up as its
// mean and its 99th percentile.
//
// What is left at a correct scale is sampling. A one-pixel line or an edge
// covers other pixels when drawn finer, which the box filter averages where
// scale 1 lights one pixel or none. And the layer's film grain, a 512 x 512
// noise stretched over the screen with nearest sampling at a random
// offset, is point-sampled once per pixel at scale 1 but N x N times at
// scale N, where a pixel straddles two noise texels half the time: frames
// under the grain differ much more, everywhere, by design of the grain.
// Measured on the default content (Mesa llvmpipe), the worst frame:
//   without grain: mean 3.01, 99th percentile 62 (scale 2, the tunnel)
//   under grain:   mean 13.57, 99th percentile 89 (scale 2)
// Line widths left unscaled raise the tunnel's 99th percentile to 83
// (scale 2) and 101 (scale 3), the two-camera scene's from 20 to 35-42; a
// viewport left unscaled gives the scenes means of 38 to 97.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "Capture.h"
#include "display/PictureFit.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

enum class Grain { Off, On };

struct Bounds {
  double mean;
  int p99;
};

constexpr Bounds kWithoutGrain = {4.0, 72};
constexpr Bounds kUnderGrain = {16.0, 104};

struct Moment {
  int ms;
  Grain grain;
  const char* shows;
};

// The moments of the default timeline the frame hashes are taken at.
const Moment kMoments[] = {
    {2000, Grain::On, "title fading in over colour"},
    {8000, Grain::On, "Puke spray, colour, pic, layer stripes"},
    {20000, Grain::On, "death tunnel, credits, beats, layer"},
    {33000, Grain::On, "dots, shapes, SlipkornOfADown solid"},
    {46000, Grain::On, "moteur city flight"},
    {52000, Grain::Off, "origami unfolding"},
    {57000, Grain::Off, "piczoom into the sunset"},
    {62000, Grain::On, "tremblote words"},
    {70000, Grain::Off, "sphere with the quill"},
    {82000, Grain::On, "moteur city, shapes, solid"},
    {92000, Grain::Off, "moteur two cameras"},
    {99000, Grain::On, "moteur cubes, greets mask"},
    {105000, Grain::On, "dots over the sunset"},
    {110000, Grain::On, "origami folding back"},
    {118000, Grain::Off, "tunel over the grid"},
    {127000, Grain::Off, "end card, music fades"},
};

struct Difference {
  double mean = 0;
  int p99 = 0;
};

// The difference of two pictures of the same size, per channel.
Difference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  std::vector<size_t> counts(256, 0);
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    ++counts[d];
    sum += d;
  }
  Difference difference;
  difference.mean = sum / static_cast<double>(a.size());
  size_t below = 0;
  for (int d = 0; d < 256; ++d) {
    below += counts[d];
    if (below * 100 >= a.size() * 99) {
      difference.p99 = d;
      break;
    }
  }
  return difference;
}

std::string Times() {
  std::string times;
  for (const Moment& moment : kMoments) times += (times.empty() ? "" : ",") + std::to_string(moment.ms);
  return times;
}

bool Draw(int scale) {
  int status = -1;
  std::string folder = "frames" + std::to_string(scale);
  CommandOutput("SDL_AUDIODRIVER=dummy " + std::string(build_paths::kQ2capture) + " --scale " + std::to_string(scale) +
                    " --times " + Times() + " --frames ../" + folder + " > /dev/null 2> ../" + folder + ".log",
                &status);
  return status == 0;
}

TEST(ScaleMatch, FramesAtScalesTwoAndThreeReduceToTheScaleOneFrames) {
  TempDir dir;
  int status = -1;
  CommandOutput(std::string(build_paths::kQ2content) + " --script " + build_paths::kSourceDir + "/content/script.txt demo > /dev/null",
                &status);
  ASSERT_EQ(status, 0) << "q2content failed";
  ASSERT_EQ(chdir("demo"), 0);
  for (int scale : {1, 2, 3}) ASSERT_TRUE(Draw(scale)) << "q2capture --scale " << scale << " failed";
  ASSERT_EQ(chdir(".."), 0);

  for (int scale : {2, 3}) {
    for (size_t n = 0; n < std::size(kMoments); ++n) {
      const Moment& moment = kMoments[n];
      SCOPED_TRACE("scale " + std::to_string(scale) + ", " + std::to_string(moment.ms) + " ms: " + moment.shows);
      PngPicture small, large;
      ASSERT_TRUE(ReadPng(CaptureFramePath("frames1", static_cast<int64_t>(n)), &small));
      ASSERT_TRUE(ReadPng(CaptureFramePath("frames" + std::to_string(scale), static_cast<int64_t>(n)), &large));
      ASSERT_EQ(small.width, 640);
      ASSERT_EQ(small.height, 480);
      ASSERT_EQ(large.width, 640 * scale);
      ASSERT_EQ(large.height, 480 * scale);
      std::vector<unsigned char> reduced(small.rgb.size());
      ReduceRgbByBox(large.rgb.data(), scale, reduced.data(), 640, 480);
      Difference difference = Compare(small.rgb, reduced);
      std::printf("scale %d at %6d ms: mean %5.2f, 99th percentile %3d  (%s)\n", scale, moment.ms, difference.mean,
                  difference.p99, moment.shows);
      const Bounds& bounds = moment.grain == Grain::On ? kUnderGrain : kWithoutGrain;
      EXPECT_LE(difference.mean, bounds.mean);
      EXPECT_LE(difference.p99, bounds.p99);
    }
  }
}

}  // namespace
