#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/PictureFit.h"
#include "display/RenderScale.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "platform/Clock.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

std::string ShotName(const GLWindow& window, const char* number) {
  return std::string(window.title) + number + ".jpg";
}

// Top half red, bottom half blue.
void DrawHalves() {
  draw::Enable(draw::Feature::ScissorTest);
  draw::Scissor(0, 240, 640, 240);
  draw::ClearColor(1, 0, 0, 1);
  draw::Clear(draw::ClearBuffers::Color);
  draw::Scissor(0, 0, 640, 240);
  draw::ClearColor(0, 0, 1, 1);
  draw::Clear(draw::ClearBuffers::Color);
  draw::Disable(draw::Feature::ScissorTest);
}

struct NumberingCase {
  const char* label;
  std::vector<const char*> existing;
  std::vector<const char*> expected;  // names of the screenshots taken, in order
};

class ScreenshotNumberingTest : public GLTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(ScreenshotNumberingTest, NamesSkipExistingFiles) {
  const NumberingCase& c = GetParam();
  TempDir dir;
  const std::string marker = "earlier run";
  for (const char* number : c.existing) dir.Write(ShotName(*window, number), marker);
  for (size_t i = 0; i < c.expected.size(); ++i) TakeScreenshot(*window);
  for (const char* number : c.expected) {
    std::vector<unsigned char> bytes = ReadFileBytes(ShotName(*window, number));
    ASSERT_GT(bytes.size(), 2u) << number;
    EXPECT_EQ(bytes[0], 0xFF);  // a JPEG start-of-image marker
    EXPECT_EQ(bytes[1], 0xD8);
  }
  for (const char* number : c.existing) {
    std::vector<unsigned char> bytes = ReadFileBytes(ShotName(*window, number));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), marker) << number << " was overwritten";
  }
}

std::vector<const char*> FirstNumbers(int count) {
  static char names[256][3];
  std::vector<const char*> list;
  for (int i = 0; i < count; ++i) {
    std::snprintf(names[i], sizeof names[i], "%02x", i);
    list.push_back(names[i]);
  }
  return list;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotNumberingTest,
                         ::testing::Values(NumberingCase{"fresh", {}, {"00", "01"}},
                                           NumberingCase{"afterTwo", {"00", "01"}, {"02", "03"}},
                                           NumberingCase{"gap", {"00", "02"}, {"01", "03"}},
                                           NumberingCase{"pastFf", FirstNumbers(255), {"ff", "100"}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GLTest, ScreenshotIsUprightAndNamedAfterTheTitle) {
  TempDir dir;
  DrawHalves();
  TakeScreenshot(*window);
  std::vector<unsigned char> bytes = ReadFileBytes(std::string(window->title) + "00.jpg");
  JpegPicture picture;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), &picture));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  ASSERT_EQ(picture.channels, 3);
  auto at = [&](int x, int y) { return picture.pixels + (static_cast<size_t>(y) * 640 + x) * 3; };
  for (int x : {0, 320, 639}) {
    EXPECT_GT(at(x, 0)[0], 200) << "top row red at " << x;
    EXPECT_LT(at(x, 0)[2], 50);
    EXPECT_LT(at(x, 479)[0], 50) << "bottom row blue at " << x;
    EXPECT_GT(at(x, 479)[2], 200);
  }
  std::free(picture.pixels);
  // The screenshot leaves no image behind.
  EXPECT_EQ(ImageCache(), nullptr);
}

void PressSpace() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&event);
}

TEST_F(GLTest, SpaceWritesTheFrameAboutToBeShownOnlyWhenEnabled) {
  TempDir dir;
  DrawHalves();
  PressSpace();
  window->PumpFrame();
  EXPECT_TRUE(ReadFileBytes(ShotName(*window, "00")).empty());

  window->screenshotsEnabled = 1;
  DrawHalves();
  PressSpace();
  window->PumpFrame();
  std::vector<unsigned char> bytes = ReadFileBytes(ShotName(*window, "00"));
  JpegPicture picture;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), &picture));
  EXPECT_GT(picture.pixels[0], 200);  // the red top of the drawn frame
  EXPECT_LT(picture.pixels[2], 50);
  std::free(picture.pixels);
}

TEST_F(GLTest, ReadBackFrameFillsTheGivenBufferBottomRowFirst) {
  DrawHalves();
  std::vector<unsigned char> buffer(640 * 480 * 3, 7);
  EXPECT_EQ(ReadBackFrame(*window, buffer.data()), buffer.data());
  EXPECT_EQ(buffer[0], 0);  // bottom-left pixel: blue
  EXPECT_EQ(buffer[2], 255);
  size_t top = static_cast<size_t>(479) * 640 * 3;
  EXPECT_EQ(buffer[top], 255);  // top-left pixel: red
  EXPECT_EQ(buffer[top + 2], 0);
}

// A window drawing at render scale 2, or 1 when the offscreen target cannot be made.
std::unique_ptr<GLWindow> OpenScaledWindow(ScreenshotSize shots) {
  PresentationChoice presentation;
  presentation.scale = 2;
  presentation.screenshotSize = shots;
  return OpenTestWindow(presentation);
}

// In picture units: the right half cleared blue through a picture viewport
// and scissor box, a red 10 x 10 square at (10, 10), and a green line one
// picture pixel wide along row 100.
void DrawInPictureUnits() {
  draw::ClearColor(0, 0, 0, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  draw::Enable(draw::Feature::ScissorTest);
  SetPictureViewport(320, 0, 320, 480);
  draw::ClearColor(0, 0, 1, 1);
  draw::Clear(draw::ClearBuffers::Color);
  draw::Disable(draw::Feature::ScissorTest);
  SetPictureViewport(0, 0, 640, 480);
  Set2DProjection();
  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::DepthTest);
  draw::Color(1, 0, 0);
  draw::Begin(draw::Primitive::Quads);
  draw::Vertex(10, 10), draw::Vertex(10, 20), draw::Vertex(20, 20), draw::Vertex(20, 10);
  draw::End();
  SetPictureLineWidth(1);
  draw::Color(0, 1, 0);
  draw::Begin(draw::Primitive::Lines);
  draw::Vertex(0, 100.5f), draw::Vertex(300, 100.5f);
  draw::End();
}

// At scale 2 the frame is drawn 1280 x 960; reduced by the box filter it is
// the picture drawn at scale 1: the viewport, the scissor box and the line
// width follow the scale.
TEST(ScaledWindowTest, DrawsTwiceAsLargeInPictureUnits) {
  std::unique_ptr<GLWindow> window = OpenScaledWindow(ScreenshotSize::Picture);
  ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
  ASSERT_EQ(window->scale, 2) << window->scaleReason;
  EXPECT_EQ(window->FrameWidth(), 1280);
  EXPECT_EQ(window->FrameHeight(), 960);
  EXPECT_EQ(RenderScale(), 2);
  EXPECT_NE(window->PresentationLine().find(", scale 2 (asked)"), std::string::npos) << window->PresentationLine();

  DrawInPictureUnits();
  std::vector<unsigned char> frame(1280 * 960 * 3);
  ReadBackFrame(*window, frame.data());
  std::vector<unsigned char> picture(640 * 480 * 3);
  ReduceRgbByBox(frame.data(), 2, picture.data(), 640, 480);
  // Bottom row first: picture row y is row 479 - y.
  auto at = [&](int x, int y) {
    const unsigned char* p = &picture[(static_cast<size_t>(479 - y) * 640 + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(19, 19), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(20, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(150, 100), (Rgb{0, 255, 0})) << "the line is one picture pixel wide";
  EXPECT_EQ(at(150, 99), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(150, 101), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(319, 400), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(320, 400), (Rgb{0, 0, 255})) << "the right half through the picture's scissor box";
  EXPECT_EQ(at(639, 0), (Rgb{0, 0, 255}));
  window->Shutdown();
}

// Screenshots stay 640 x 480 at scale 2, or the frame's size when native.
TEST(ScaledWindowTest, ScreenshotsArePictureSizedUnlessNative) {
  struct ShotCase {
    ScreenshotSize shots;
    int width, height;
  };
  for (const ShotCase& c : {ShotCase{ScreenshotSize::Picture, 640, 480}, ShotCase{ScreenshotSize::Native, 1280, 960}}) {
    TempDir dir;
    std::unique_ptr<GLWindow> window = OpenScaledWindow(c.shots);
    ASSERT_FALSE(window->quit);
    ASSERT_EQ(window->scale, 2);
    DrawInPictureUnits();
    std::string name = TakeScreenshot(*window);
    std::vector<unsigned char> bytes = ReadFileBytes(name);
    JpegPicture picture;
    ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), &picture)) << name;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    // The red square, upright, at (10..19, 10..19) picture pixels.
    int s = c.width / 640;
    const unsigned char* red = picture.pixels + (static_cast<size_t>(15 * s) * c.width + 15 * s) * 3;
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    std::free(picture.pixels);
    window->Shutdown();
  }
}

// State set in picture units and left for the next frame, as effects leave
// it: a picture viewport and scissor box over the right half, lines three
// picture pixels wide.
void LeaveStateInPictureUnits() {
  SetPictureViewport(320, 0, 320, 480);
  SetPictureLineWidth(3);
}

// Drawn with the state left: black, the scissor box blue, and in the
// viewport a red square and a green line.
void DrawWithStateLeft() {
  draw::Disable(draw::Feature::ScissorTest);
  draw::ClearColor(0, 0, 0, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  draw::Enable(draw::Feature::ScissorTest);
  draw::ClearColor(0, 0, 1, 1);
  draw::Clear(draw::ClearBuffers::Color);
  draw::Disable(draw::Feature::ScissorTest);
  Set2DProjection();
  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::DepthTest);
  draw::Color(1, 0, 0);
  draw::Begin(draw::Primitive::Quads);
  draw::Vertex(10, 10), draw::Vertex(10, 40), draw::Vertex(40, 40), draw::Vertex(40, 10);
  draw::End();
  draw::Color(0, 1, 0);
  draw::Begin(draw::Primitive::Lines);
  draw::Vertex(0, 100.5f), draw::Vertex(600, 100.5f);
  draw::End();
}

// The frame drawn, reduced to the 640 x 480 picture as screenshots are.
std::vector<unsigned char> DrawnPicture(GLWindow& window) {
  std::vector<unsigned char> frame(static_cast<size_t>(window.FrameWidth()) * window.FrameHeight() * 3);
  ReadBackFrame(window, frame.data());
  std::vector<unsigned char> picture(640 * 480 * 3);
  ReduceRgbByBox(frame.data(), window.scale, picture.data(), 640, 480);
  return picture;
}

// Resizes the window (as a user or the window system would) and presents
// frames until the window has its new size, or a deadline far beyond any
// real run passes; then one more, which finds the size as it is.
bool ResizeWindow(GLWindow& window, int width, int height) {
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
  const int deadline = ClockMs() + 60000;
  while (!(window.ShownPictureRect() == FitPicture(width, height))) {
    if (ClockMs() > deadline) return false;
    window.PumpFrame();
  }
  window.PumpFrame();
  return true;
}

// Asked for auto, the scale follows the window: a window resized from
// 640 x 480 to 1280 x 960 draws its next frames at scale 2, into a new
// target, and the presentation line says so. What the frames left in real
// pixels follows, so the frame drawn after, reduced to the picture, is the
// one drawn before. A scale asked for stays as it is. (On Mesa's software
// rasterizer auto keeps scale 1: the tests let it follow the window.)
TEST(AutoScaleWindowTest, FollowsTheWindowsSizeAndDrawsTheSamePicture) {
  struct AutoCase {
    int asked;
    int before, after;
    const char* reasonAfter;
  };
  const AutoCase cases[] = {
      {kAutoRenderScale, 1, 2, "scale 2 (window 1280 x 960)"},
      {1, 1, 1, "scale 1 (asked)"},
  };
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.reasonAfter);
    PresentationChoice presentation;
    presentation.scale = c.asked;
    presentation.autoScaleOnSoftware = true;
    std::unique_ptr<GLWindow> window = OpenTestWindow(presentation);
    ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
    ASSERT_EQ(window->scale, c.before) << window->scaleReason;
    LeaveStateInPictureUnits();
    DrawWithStateLeft();
    std::vector<unsigned char> before = DrawnPicture(*window);
    window->PumpFrame();
    const int targets = window->TargetsMade();

    ASSERT_TRUE(ResizeWindow(*window, 1280, 960)) << "the window never took its new size";
    EXPECT_EQ(window->scale, c.after);
    EXPECT_EQ(RenderScale(), c.after);
    EXPECT_EQ(window->FrameWidth(), 640 * c.after);
    EXPECT_EQ(window->TargetsMade(), targets + (c.after != c.before ? 1 : 0)) << "a target made only for a new scale";
    EXPECT_NE(window->PresentationLine().find(std::string(", ") + c.reasonAfter + ", "), std::string::npos)
        << window->PresentationLine();

    DrawWithStateLeft();
    std::vector<unsigned char> after = DrawnPicture(*window);
    int differing = 0;
    for (size_t i = 0; i < before.size(); i += 3)
      for (size_t k = i; k < i + 3; ++k)
        if (std::abs(before[k] - after[k]) > 2) {
          ++differing;
          break;
        }
    // Exact but for a pixel or two at the ends of the line, drawn finer.
    EXPECT_LE(differing, 16) << "pixels differing from the frame drawn before the resize";
    window->Shutdown();
  }
}

// Left to choose, the window on a software rasterizer draws at scale 1 and
// the presentation line says why, then names the OpenGL ES context it got.
TEST_F(GLTest, PresentationLineSaysTheScaleAndWhy) {
  std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(version.rfind("OpenGL ES 3.", 0), 0u) << version;
  std::string line = window->PresentationLine();
  EXPECT_EQ(window->scale, 1);
  if (renderer.find("llvmpipe") != std::string::npos) {
    std::string said = ", scale 1 (software rasterizer llvmpipe), " + version;
    ASSERT_GE(line.size(), said.size());
    EXPECT_EQ(line.substr(line.size() - said.size()), said) << line;
  } else {
    // A 640 x 480 window calls for no more than scale 1 anywhere.
    EXPECT_NE(line.find(", scale 1 ("), std::string::npos) << line;
  }
}

// Where vsync is refused (as Xvfb's software GL refuses it), a window that
// paces its frames presents them one refresh period apart. On a manual
// clock, which drawing does not move, 30 presents after the first take 30
// periods exactly (to the millisecond the waits are rounded to); unpaced,
// they take no time at all.
TEST(PacedWindowTest, PresentsNoFasterThanTheRefreshWhereVsyncIsRefused) {
  for (bool paced : {true, false}) {
    PresentationChoice presentation;
    presentation.paceWithoutVsync = paced;
    std::unique_ptr<GLWindow> window = OpenTestWindow(presentation);
    ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
    if (window->vsync != VsyncChoice::Off) GTEST_SKIP() << "the driver takes vsync here";
    UseManualClock(true);
    window->PumpFrame();
    int start = ClockMs();
    for (int i = 0; i < 30; ++i) window->PumpFrame();
    int elapsed = ClockMs() - start;
    UseManualClock(false);
    std::string line = window->PresentationLine();
    if (paced) {
      ASSERT_GT(window->pacedHz, 0);
      double periods = 30 * 1000.0 / window->pacedHz;
      EXPECT_NEAR(elapsed, periods, 1.0) << "at " << window->pacedHz << " Hz";
      EXPECT_NE(line.find(", vsync off, paced to " + std::to_string(window->pacedHz) + " Hz, scale "), std::string::npos)
          << line;
    } else {
      EXPECT_EQ(window->pacedHz, 0);
      EXPECT_EQ(elapsed, 0);
      EXPECT_EQ(line.find("paced"), std::string::npos) << line;
    }
    window->Shutdown();
  }
}

}  // namespace
