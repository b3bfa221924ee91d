#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Effect.h"
#include "display/draw/Draw.h"
#include "effects/beats.h"
#include "effects/color.h"
#include "support/GLTestWindow.h"

// OpenGL ES 2.0 and desktop 4.1 name it; GL/gl.h declares it only with
// GL_GLEXT_PROTOTYPES.
extern "C" void glClearDepthf(GLfloat depth);

namespace {

// Adds one event from a parameter text that stays alive with the test.
void AddEventWith(Effect& effect, int start, int duration, std::string params, std::vector<std::vector<char>>& keep) {
  keep.emplace_back(params.begin(), params.end());
  keep.back().push_back('\0');
  effect.AddEvent(start, duration, 0, keep.back().data());
}

class BeatsTest : public ::testing::Test {
 protected:
  void SetUp() override { beats.Init(); }
  void TearDown() override { ClearRegistry(); }
  BeatsEffect beats;
  std::vector<std::vector<char>> texts;
};

TEST_F(BeatsTest, ReadsAtMostOneHundredTimes) {
  std::string many;
  for (int i = 0; i < 120; ++i) many += std::to_string(i * 10) + " ";
  AddEventWith(beats, 0, 1000, many, texts);
  auto* event = static_cast<BeatsEvent*>(beats.events);
  EXPECT_EQ(event->count, 100);
  EXPECT_EQ(event->times[99], 990);
  // The hundred-and-first token is not even split off.
  const char* text = texts.back().data();
  size_t rest = many.find(" 1000 ") + 1;
  EXPECT_EQ(std::string(text + rest, text + rest + 10), "1000 1010 ");
  beats.AddEvent(0, 10, 0, nullptr);
  EXPECT_EQ(static_cast<BeatsEvent*>(beats.events->next)->count, 0);
}

TEST_F(BeatsTest, FlagRisesOnceInTheFirstFramePastEachBeat) {
  AddEventWith(beats, 0, 2000, "0 500 1000", texts);
  struct Frame {
    int t, flag;
  } frames[] = {{0, 0}, {16, 0}, {500, 0}, {501, 1}, {517, 0}, {1000, 0}, {1003, 1}, {1020, 0}, {1999, 0}};
  for (const Frame& f : frames) {
    RenderFrame(f.t, 0);
    EXPECT_EQ(BeatFlag, f.flag) << "t = " << f.t;
  }
}

TEST_F(BeatsTest, BeatsPassedAtOnceAreSignalledOnePerFrame) {
  AddEventWith(beats, 0, 20000, "0 500 1000 1500 2000 10500", texts);
  std::vector<int> flags;
  for (int frame = 0; frame < 6; ++frame) {
    RenderFrame(10000 + frame, 0);
    flags.push_back(BeatFlag);
  }
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1, 0, 0}));
}

class ColorTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    color.Init();
  }
  // The clear colour of the frame at t, as drawn.
  Rgb FrameAt(int t) {
    RenderFrame(t, 0);
    return ReadPixel(320, 240);
  }
  ColorEffect color;
  std::vector<std::vector<char>> texts;
};

TEST_F(ColorTest, FadesFromTheColourOfTheEventBefore) {
  AddEventWith(color, 0, 1000, "1 0 0 1", texts);     // black to red
  AddEventWith(color, 3000, 1000, "0 0 1 1", texts);  // red to blue, whatever lies between
  struct Frame {
    int t;
    Rgb expected;
  } frames[] = {
      {0, {0, 0, 0}}, {500, {128, 0, 0}}, {999, {255, 0, 0}}, {3000, {255, 0, 0}},
      {3500, {128, 0, 128}}, {3999, {0, 0, 255}},
  };
  for (const Frame& f : frames) EXPECT_TRUE(Near(FrameAt(f.t), f.expected)) << "t = " << f.t << ": " << FrameAt(f.t);
}

TEST_F(ColorTest, ClearsTheDepthBufferToo) {
  AddEventWith(color, 0, 1000, "0 1 0 1", texts);
  glClearDepthf(0.25f);
  draw::Clear(draw::ClearBuffers::Depth);
  glClearDepthf(1.0f);
  RenderFrame(500, 0);
  // A red square at depth 0.5 passes the depth test only where the colour
  // cleared the depth back to 1 (OpenGL ES cannot read depths back).
  Set2DProjection();
  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::Blend);
  draw::Enable(draw::Feature::DepthTest);
  draw::DepthFunction(draw::Compare::Less);
  draw::Color(1, 0, 0, 1);
  draw::Begin(draw::Primitive::Quads);
  draw::Vertex(0, 460), draw::Vertex(20, 460), draw::Vertex(20, 480), draw::Vertex(0, 480);
  draw::End();
  EXPECT_EQ(ReadPixel(10, 469), (Rgb{255, 0, 0}));
}

}  // namespace
