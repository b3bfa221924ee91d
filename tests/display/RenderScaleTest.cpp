#include "display/RenderScale.h"

#include <gtest/gtest.h>

namespace {

// The scale asked for wins; auto takes the largest whole scale the window
// holds, but 1 on a software rasterizer; the reason says which.
TEST(RenderScaleTest, ChoosesByRequestWindowAndRenderer) {
  struct ScaleCase {
    int asked;
    int width, height;
    const char* renderer;
    int scale;
    const char* reason;
  };
  const char* gpu = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";
  const ScaleCase cases[] = {
      {3, 640, 480, "llvmpipe (LLVM 15.0.6, 256 bits)", 3, "scale 3 (asked)"},
      {kAutoRenderScale, 1920, 1080, "llvmpipe (LLVM 15.0.6, 256 bits)", 1, "scale 1 (software rasterizer llvmpipe)"},
      {kAutoRenderScale, 1920, 1080, "softpipe", 1, "scale 1 (software rasterizer softpipe)"},
      {kAutoRenderScale, 3840, 2160, "Mesa X11 swrast", 1, "scale 1 (software rasterizer swrast)"},
      {kAutoRenderScale, 1920, 1080, gpu, 2, "scale 2 (window 1920 x 1080)"},
      {kAutoRenderScale, 3840, 2160, gpu, 4, "scale 4 (window 3840 x 2160)"},
      {kAutoRenderScale, 7680, 4320, gpu, 4, "scale 4 (window 7680 x 4320)"},      // at most 4
      {kAutoRenderScale, 1440, 959, gpu, 1, "scale 1 (window 1440 x 959)"},        // rounded down
      {kAutoRenderScale, 1080, 1920, gpu, 1, "scale 1 (window 1080 x 1920)"},      // the picture 810 high
      {kAutoRenderScale, 640, 480, gpu, 1, "scale 1 (window 640 x 480)"},
      {kAutoRenderScale, 0, 0, nullptr, 1, "scale 1 (window 0 x 0)"},
  };
  for (const ScaleCase& c : cases) {
    ScaleChoice choice = ChooseRenderScale(c.asked, c.width, c.height, c.renderer);
    EXPECT_EQ(choice.scale, c.scale) << c.reason;
    EXPECT_EQ(choice.reason, c.reason);
  }
}

// The scale q2capture --size draws at: the nearest whole one to filling the height.
TEST(RenderScaleTest, ScaleForHeightRoundsToTheNearestFrom1To4) {
  const int heights[][2] = {{100, 1}, {480, 1}, {719, 1}, {720, 2}, {1080, 2}, {1440, 3}, {2160, 4}, {4320, 4}};
  for (const auto& h : heights) EXPECT_EQ(ScaleForHeight(h[0]), h[1]) << h[0];
}

}  // namespace
