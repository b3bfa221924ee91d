#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/Screenshot.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

std::string ShotName(const GLWindow& window, const char* number) {
  return std::string(window.title) + number + ".jpg";
}

// Top half red, bottom half blue.
void DrawHalves() {
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 240, 640, 240);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, 640, 240);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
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

}  // namespace
