/*
 * Draws pic events into a test window and reads pixels back to check placement, blending, fades,
 * tinting, missing files and broken parameter lines. A test writes small JPEGs into a temporary
 * directory, adds events from parameter lines, and calls Draw, which loads everything pending,
 * clears the screen and renders one event. Expected colours are worked out from the blend formulas
 * and compared with a tolerance where JPEG loss or rounding can shift them. Events share pictures
 * through the image cache, so loading one event can change how another is drawn.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "../resources/TestPictures.h"
#include "display/draw/Draw.h"
#include "effects/pic.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

const Rgb kBackground{102, 153, 204};
const Rgb kPictureColour{200, 100, 50};
// Not zero, so an effect that used the absolute time instead of the time since the event's start
// would fail the movement and fade cases.
constexpr int kStart = 1000;
constexpr int kDuration = 1000;

class PicTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    pic.Init();
  }
  void TearDown() override {
    // Pictures are released while the window still exists, before the base class takes it down. A
    // test may already have called Free itself, so a second call has to be harmless.
    pic.Free();
    GLTest::TearDown();
  }

  // Adds one event and returns it by walking to the tail of the list, which relies on AddEvent
  // appending. Null params are passed on as a null pointer, to stand for a line without
  // parameters.
  PicEvent* Add(const char* params, int start = kStart, int duration = kDuration) {
    char* text = nullptr;
    if (params) {
      lines.emplace_back(params);
      text = lines.back().data();
    }
    pic.AddEvent(start, duration, 0, text);
    EffectEvent* last = pic.events;
    while (last->next) last = last->next;
    return static_cast<PicEvent*>(last);
  }

  // Load handles one event per call and returns the share done. Draw calls this again after
  // everything is loaded, so Load must go on returning 1 then, or this loop would never end.
  void LoadAll() {
    while (pic.Load() < 1.0f) {
    }
  }

  void ClearTo(const Rgb& c) {
    draw::ClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
  }

  // Loads, clears to the background and draws the event at start + offset.
  void Draw(PicEvent* event, int offset, const Rgb& background = kBackground) {
    LoadAll();
    ClearTo(background);
    pic.Render(event->start + offset, event);
  }

  TempDir dir;
  PicEffect pic;
  // A deque does not move its strings when it grows, so the text pointers handed to AddEvent for
  // earlier lines stay valid.
  std::deque<std::string> lines;
};

// Rounds to the nearest level and caps at 255, as the screen does when a sum goes over full
// brightness.
Rgb Mix(double r, double g, double b) {
  auto c = [](double v) { return static_cast<int>(std::lround(std::min(255.0, v))); };
  return Rgb{c(r), c(g), c(b)};
}

struct PositionCase {
  const char* label;
  int width, height;
  // Start then end, each either "centre" or an x and y pair, as they stand in the parameter line.
  const char* positions;
  int offset;
  int left, top;  // expected top-left corner on screen
};

class PicPositionTest : public PicTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PicPositionTest, PictureCornerSitsWhereExpected) {
  const PositionCase& c = GetParam();
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", c.width, c.height, 3, SolidRgb(255, 255, 255)));
  std::string params = std::string("no white.jpg nomask.jpg ") + c.positions;
  Draw(Add(params.c_str()), c.offset, Rgb{0, 0, 0});
  // White on black makes the corner exact: the corner pixel must be white and its neighbours to
  // the left and above still black. A corner on the screen edge has no such neighbour, hence the
  // two conditions.
  EXPECT_TRUE(Near(ReadPixel(c.left, c.top), Rgb{255, 255, 255}, 6)) << ReadPixel(c.left, c.top);
  if (c.left > 0) {
    EXPECT_EQ(ReadPixel(c.left - 1, c.top), (Rgb{0, 0, 0}));
  }
  if (c.top > 0) {
    EXPECT_EQ(ReadPixel(c.left, c.top - 1), (Rgb{0, 0, 0}));
  }
}

// Centring halves the space left and drops the fraction: (640 - 321) / 2 gives 159. Movement is
// linear over the 1000 ms: lastFrame reaches 640 × 0.999 = 639.36, drawn at 639, so the end
// position itself is not reached. In centreToCorner the start is (288, 208), and halfway to (0, 0)
// is (144, 104).
INSTANTIATE_TEST_SUITE_P(
    Positions, PicPositionTest,
    ::testing::Values(PositionCase{"fullScreenCentred", 640, 480, "centre centre", 0, 0, 0},
                      PositionCase{"centred", 320, 200, "centre centre", 0, 160, 140},
                      PositionCase{"oddWidthCentred", 321, 200, "centre centre", 0, 159, 140},
                      PositionCase{"quarterWay", 64, 64, "0 0 640 0", 250, 160, 0},
                      PositionCase{"lastFrame", 64, 64, "0 0 640 0", 999, 639, 0},
                      PositionCase{"downwards", 64, 64, "100 100 100 300", 500, 100, 200},
                      PositionCase{"centreToCorner", 64, 64, "centre 0 0", 500, 144, 104}),
    [](const auto& info) { return std::string(info.param.label); });

struct BlendCase {
  const char* mode;
  Rgb expected;
};

class PicBlendTest : public PicTest, public ::testing::WithParamInterface<BlendCase> {};

// Picture (200, 100, 50) with a mask of 128 (alpha a) over the background d.
TEST_P(PicBlendTest, BlendModeCombinesPictureAndBackground) {
  const BlendCase& c = GetParam();
  ASSERT_TRUE(WriteTestJpeg("data/pic_colour.jpg", 64, 64, 3, SolidRgb(200, 100, 50)));
  ASSERT_TRUE(WriteTestJpeg("data/pic_mask.jpg", 64, 64, 1, SolidGrey(128)));
  std::string params = std::string(c.mode) + " pic_colour.jpg pic_mask.jpg centre centre";
  Draw(Add(params.c_str()), 0);
  EXPECT_TRUE(Near(ReadPixel(320, 240), c.expected, 5)) << ReadPixel(320, 240) << " for " << c.mode;
  // Outside the picture the background stays.
  EXPECT_EQ(ReadPixel(100, 100), kBackground);
}

constexpr double a = 128 / 255.0;  // the mask's alpha
// "no" ignores the mask and "multi" multiplies by the picture's colour without it, while
// "multialpha" scales the background by the mask alone and ignores the colour. For "alpha", red is
// about 200 × 0.502 + 102 × 0.498 = 151. The capitals in "ADD" check that case does not matter in
// mode names.
INSTANTIATE_TEST_SUITE_P(
    Modes, PicBlendTest,
    ::testing::Values(BlendCase{"no", kPictureColour},
                      BlendCase{"alpha", Mix(200 * a + 102 * (1 - a), 100 * a + 153 * (1 - a), 50 * a + 204 * (1 - a))},
                      BlendCase{"ADD", Mix(200 * a + 102, 100 * a + 153, 50 * a + 204)},
                      BlendCase{"multi", Mix(102 * 200 / 255.0, 153 * 100 / 255.0, 204 * 50 / 255.0)},
                      BlendCase{"multialpha", Mix(102 * a, 153 * a, 204 * a)}),
    [](const auto& info) { return std::string(info.param.mode); });

struct FadeCase {
  const char* label;
  const char* params;
  int offset;
  double keep;  // share of the background left visible under the picture
};

class PicFadeTest : public PicTest, public ::testing::WithParamInterface<FadeCase> {};

// A fading event draws black over the picture's area rather than the picture itself, so the
// expected colour is the background scaled by keep, with nothing of (200, 100, 50) in it.
TEST_P(PicFadeTest, BlackCoversThePictureArea) {
  const FadeCase& c = GetParam();
  ASSERT_TRUE(WriteTestJpeg("data/pic_colour.jpg", 64, 64, 3, SolidRgb(200, 100, 50)));
  Draw(Add(c.params), c.offset);
  Rgb expected = Mix(102 * c.keep, 153 * c.keep, 204 * c.keep);
  EXPECT_TRUE(Near(ReadPixel(320, 240), expected, 3)) << ReadPixel(320, 240);
  EXPECT_EQ(ReadPixel(100, 100), kBackground);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, PicFadeTest,
    ::testing::Values(FadeCase{"fadeAtStart", "alpha pic_colour.jpg x centre centre fade", 0, 1.0},
                      FadeCase{"fadeLate", "alpha pic_colour.jpg x centre centre fade", 750, 0.25},
                      FadeCase{"ifadeAtStart", "alpha pic_colour.jpg x centre centre IFADE", 0, 0.0},
                      FadeCase{"ifadeLate", "alpha pic_colour.jpg x centre centre ifade", 750, 0.75},
                      FadeCase{"fademusicWithoutMusic", "alpha pic_colour.jpg x centre centre fademusic", 750, 0.25},
                      FadeCase{"noModeIsOpaqueBlack", "no pic_colour.jpg x centre centre fade", 0, 0.0},
                      FadeCase{"afterColor", "alpha pic_colour.jpg x centre centre color 1 1 1 1 fade", 750, 0.25}),
    [](const auto& info) { return std::string(info.param.label); });

// The first three numbers multiply the picture's colour and the fourth its opacity. White tinted
// red at 0.5 gives 127.5 + 51 = 178.5 in red, while green and blue just drop to half of the
// background.
TEST_F(PicTest, ColorTintsAndScalesOpacity) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  Draw(Add("alpha white.jpg x centre centre color 1 0 0 0.5"), 0);
  EXPECT_TRUE(Near(ReadPixel(320, 240), Mix(255 * 0.5 + 102 * 0.5, 153 * 0.5, 204 * 0.5), 3)) << ReadPixel(320, 240);
}

TEST_F(PicTest, UnknownTokenAfterPositionsIsIgnored) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  PicEvent* event = Add("no white.jpg x centre centre sparkle fade");
  // The unknown word ends the reading of options: the valid "fade" after it is not taken either.
  // The event still draws with what was read before.
  EXPECT_EQ(event->fade, kPicNoFade);
  Draw(event, 0);
  EXPECT_TRUE(Near(ReadPixel(320, 240), Rgb{255, 255, 255}, 6)) << ReadPixel(320, 240);
}

TEST_F(PicTest, MissingPictureDrawsTheMaskAsWhite) {
  // Left half opaque, right half clear.
  ASSERT_TRUE(WriteTestJpeg("data/pic_mask.jpg", 64, 64, 1,
                            [](int x, int, unsigned char* p) { p[0] = x < 32 ? 255 : 0; }));
  // With the picture gone, the mask's image moves into the picture slot and the mask slot stays
  // null, so code that looks at event->picture must expect the mask's name there.
  PicEvent* event = Add("alpha nothere.jpg pic_mask.jpg centre centre");
  testing::internal::CaptureStderr();
  Draw(event, 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("\"nothere.jpg\""), std::string::npos) << said;
  EXPECT_EQ(event->mask, nullptr);
  ASSERT_NE(event->picture, nullptr);
  EXPECT_STREQ(event->picture->name, "pic_mask.jpg");
  // The picture spans x from 288 to 351, so 296 lies in its opaque left half and 344 in its clear
  // right half.
  EXPECT_TRUE(Near(ReadPixel(296, 240), Rgb{255, 255, 255}, 4)) << ReadPixel(296, 240);
  EXPECT_TRUE(Near(ReadPixel(344, 240), kBackground, 4)) << ReadPixel(344, 240);
}

TEST_F(PicTest, MissingMaskIsNamedUnlessItSaysNone) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  PicEvent* named = Add("no white.jpg gone_mask.jpg centre centre");
  PicEvent* none = Add("no white.jpg NONE centre centre");
  testing::internal::CaptureStderr();
  // This first Draw loads both events, so the messages for both masks fall within the capture. One
  // line in total means that NONE, in any case, is silent.
  Draw(named, 0);
  Draw(none, 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("\"gone_mask.jpg\""), std::string::npos) << said;
  EXPECT_TRUE(Near(ReadPixel(320, 240), Rgb{255, 255, 255}, 6)) << ReadPixel(320, 240);
}

// A quoted empty name is a name: as the mask it means no mask, as the
// picture beside a mask it leaves the mask drawn in white.
TEST_F(PicTest, QuotedEmptyNamesAreNamesThatLoadNothing) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  ASSERT_TRUE(WriteTestJpeg("data/pic_mask.jpg", 64, 64, 1,
                            [](int x, int, unsigned char* p) { p[0] = x < 32 ? 255 : 0; }));
  // Add only parses, so this capture covers complaints about the line itself. Loading happens
  // later, in Draw.
  testing::internal::CaptureStderr();
  PicEvent* noMask = Add("no white.jpg \"\" centre centre");
  PicEvent* noPicture = Add("alpha \"\" pic_mask.jpg centre centre");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
  EXPECT_TRUE(noMask->usable);
  EXPECT_TRUE(noPicture->usable);

  Draw(noMask, 0);
  EXPECT_EQ(noMask->mask, nullptr);
  // This pixel is in the half the mask file would make clear; white here shows that no mask was
  // applied.
  EXPECT_TRUE(Near(ReadPixel(344, 240), Rgb{255, 255, 255}, 6)) << ReadPixel(344, 240);

  Draw(noPicture, 0);
  ASSERT_NE(noPicture->picture, nullptr);
  EXPECT_STREQ(noPicture->picture->name, "pic_mask.jpg");
  EXPECT_TRUE(Near(ReadPixel(296, 240), Rgb{255, 255, 255}, 4)) << ReadPixel(296, 240);
  EXPECT_TRUE(Near(ReadPixel(344, 240), kBackground, 4)) << ReadPixel(344, 240);
}

// Positions at the ends of the int range: the way from one to the other is
// longer than an int holds, yet halfway the picture sits at 0.
TEST_F(PicTest, PositionsNearTheIntLimitsMoveWithoutOverflow) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  PicEvent* event = Add("alpha white.jpg x 2000000000 0 -2000000000 0");
  // The distance is -4,000,000,000, which needs a type wider than int. Half of it added to
  // 2,000,000,000 gives 0, so the picture covers x from 0 to 63 and pixel 64 is still background.
  Draw(event, 500);
  EXPECT_TRUE(Near(ReadPixel(0, 0), Rgb{255, 255, 255}, 6)) << ReadPixel(0, 0);
  EXPECT_TRUE(Near(ReadPixel(63, 0), Rgb{255, 255, 255}, 6)) << ReadPixel(63, 0);
  EXPECT_EQ(ReadPixel(64, 0), kBackground);
  // Both axes cross the whole int range in opposite directions. At 999 ms the picture is still
  // some two thousand million pixels off the screen, so nothing may appear.
  PicEvent* extreme = Add("alpha white.jpg x 2147483647 -2147483648 -2147483648 2147483647");
  Draw(extreme, 999);
  EXPECT_EQ(ReadPixel(320, 240), kBackground);
}

TEST_F(PicTest, EventsNamingOnePictureShareItAndTheLaterMaskWins) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  ASSERT_TRUE(WriteTestJpeg("data/opaque.jpg", 64, 64, 1, SolidGrey(255)));
  ASSERT_TRUE(WriteTestJpeg("data/clear.jpg", 64, 64, 1, SolidGrey(0)));
  PicEvent* first = Add("alpha white.jpg opaque.jpg centre centre");
  // Cache names match without regard to case, so this finds the image already loaded for the first
  // event and raises its refCount to 2.
  PicEvent* second = Add("alpha WHITE.JPG clear.jpg centre centre");
  Draw(first, 0);
  EXPECT_EQ(first->picture, second->picture);
  EXPECT_EQ(first->picture->refCount, 2);
  // The mask becomes part of the shared image, and the second event's clear mask was applied last.
  // The first event therefore draws nothing visible, although its own mask is opaque.
  EXPECT_EQ(ReadPixel(320, 240), kBackground);
}

struct BrokenCase {
  const char* label;
  const char* params;  // null: no parameters at all
  const char* said;    // part of the one stderr line
};

class PicBrokenLineTest : public PicTest, public ::testing::WithParamInterface<BrokenCase> {};

// The capture runs from parsing through two renders, so it catches a message repeated per frame as
// well as one given at both parse and load time.
TEST_P(PicBrokenLineTest, SaysSoOnceAndDrawsNothing) {
  const BrokenCase& c = GetParam();
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 64, 64, 3, SolidRgb(255, 255, 255)));
  testing::internal::CaptureStderr();
  PicEvent* event = Add(c.params);
  Draw(event, 0);
  pic.Render(event->start + 500, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(c.said), std::string::npos) << said;
  EXPECT_EQ(ReadPixel(320, 240), kBackground);
}

// The text looked for is the part of the line that is missing or wrong. A lone x without its y
// counts as a missing position. In bothMissing the line itself is sound and the failure comes only
// on loading, yet it too must give a single message.
INSTANTIATE_TEST_SUITE_P(
    Lines, PicBrokenLineTest,
    ::testing::Values(BrokenCase{"unknownMode", "shiny white.jpg x centre centre", "shiny"},
                      BrokenCase{"noParameters", nullptr, "blend mode"},
                      BrokenCase{"onlySpaces", "   ", "blend mode"},
                      BrokenCase{"noPicture", "alpha", "picture"},
                      BrokenCase{"noMask", "alpha white.jpg", "mask"},
                      BrokenCase{"loneX", "alpha white.jpg x 10", "start position"},
                      BrokenCase{"noEnd", "alpha white.jpg x centre", "end position"},
                      BrokenCase{"loneEndX", "alpha white.jpg x centre 5", "end position"},
                      BrokenCase{"bothMissing", "alpha gone.jpg gone_mask.jpg centre centre", "gone_mask.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

// Progress counts events, not files: all four name one picture, and each still takes its own call
// and adds a quarter.
TEST_F(PicTest, LoadReportsOneEventPerCall) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 8, 8, 3, SolidRgb(255, 255, 255)));
  Add("no white.jpg x centre centre");
  Add("no white.jpg x centre centre");
  Add("no white.jpg x centre centre");
  Add("no white.jpg x centre centre");
  EXPECT_FLOAT_EQ(pic.Load(), 0.25f);
  EXPECT_FLOAT_EQ(pic.Load(), 0.5f);
  EXPECT_FLOAT_EQ(pic.Load(), 0.75f);
  EXPECT_FLOAT_EQ(pic.Load(), 1.0f);
}

// Each file serves once as picture and once as mask, so both kinds of reference have to be given
// back before the cache list becomes empty.
TEST_F(PicTest, FreeReleasesEveryPicture) {
  ASSERT_TRUE(WriteTestJpeg("data/white.jpg", 8, 8, 3, SolidRgb(255, 255, 255)));
  ASSERT_TRUE(WriteTestJpeg("data/m.jpg", 8, 8, 1, SolidGrey(255)));
  Add("no white.jpg m.jpg centre centre");
  Add("no m.jpg white.jpg centre centre");
  LoadAll();
  EXPECT_NE(ImageCache(), nullptr);
  pic.Free();
  EXPECT_EQ(ImageCache(), nullptr);
}

}  // namespace
