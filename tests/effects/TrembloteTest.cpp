/*
 * Checks tremblote's three shaken copies of a picture, first as offsets and then as pixels.
 * ExpectedOffsets recomputes the offsets from the generator's formula, seeded with the frame time,
 * so a given time always shakes the same way. The drawn tests use those offsets to work out which
 * copy should be on top at a pixel. No music plays here, so the amplitude is 1 throughout the
 * drawn tests. The remaining tests cover what is reported and drawn when the picture or mask
 * cannot be found.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../resources/TestPictures.h"
#include "FilmPixels.h"
#include "GeneratorFormula.h"
#include "display/draw/Draw.h"
#include "effects/tremblote.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// The offsets for amplitude a from six draws m = r mod 32 after seeding with t.
void ExpectedOffsets(int t, float a, TrembloteOffset out[kTrembloteCopies]) {
  // The order of the six draws is part of the rule: horizontal then vertical, copy by copy.
  // Swapping two would change the offsets at nearly every time.
  GeneratorFormula draws(static_cast<unsigned>(t));
  int m[6];
  for (int& value : m) value = draws.Next() % 32;
  // The product is cut toward zero, not rounded down: -15 × 0.75 = -11.25 becomes -11.
  auto trunc = [&](int v) { return static_cast<int>(static_cast<float>(v) * a); };
  // At amplitude 1 this copy moves 0 to 31 right, the next 0 to 31 left, and the last -16 to 15
  // both ways. Vertical shifts are -16 to 15 for all three.
  out[0] = {trunc(m[0]), trunc(m[1] - 16)};
  out[1] = {trunc(-m[2]), trunc(m[3] - 16)};
  out[2] = {trunc(m[4] - 16), trunc(m[5] - 16)};
}

// Copies are numbered from 1 in these comments but from 0 in the arrays, so copy 1 is element 0.
struct OffsetCase {
  const char* label;
  float amplitude;
  int maxRight;  // copy 1's largest horizontal offset
};

class TrembloteOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TrembloteOffsetTest, OffsetsFollowTheDrawsAndTheAmplitude) {
  const OffsetCase& c = GetParam();
  int largest = 0;
  // Each time is a new seed, and 2000 of them are enough for the largest draw, 31, to turn up.
  for (int t = 0; t < 2000; ++t) {
    TrembloteOffset got[kTrembloteCopies], expected[kTrembloteCopies];
    TrembloteOffsets(t, c.amplitude, got);
    ExpectedOffsets(t, c.amplitude, expected);
    for (int i = 0; i < kTrembloteCopies; ++i) {
      EXPECT_EQ(got[i].dx, expected[i].dx) << t << " copy " << i;
      EXPECT_EQ(got[i].dy, expected[i].dy) << t << " copy " << i;
    }
    EXPECT_GE(got[0].dx, 0);
    EXPECT_LE(got[1].dx, 0);
    largest = std::max(largest, got[0].dx);
  }
  // An exact match shows that the full range is reached as well as respected: 31 × 3 = 93 at
  // amplitude 3.
  EXPECT_EQ(largest, c.maxRight);
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, TrembloteOffsetTest,
                         ::testing::Values(OffsetCase{"noMusic", 1, 31}, OffsetCase{"level0", 0, 0},
                                           OffsetCase{"level128", 3, 93}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(TrembloteAmplitudeTest, OneWithoutMusic) { EXPECT_EQ(TrembloteAmplitude(), 1); }

// ---- Drawn frames ----

const Rgb kWhite{255, 255, 255};
// The square is half-open, 96 to 159, so it is 64 pixels wide.
constexpr int kSquareFrom = 96;  // the mask's opaque square, in picture pixels
constexpr int kSquareTo = 160;
constexpr int kMargin = 4;       // away from the JPEG's soft edges

class TrembloteDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    tremblote.Init();
  }
  void TearDown() override {
    tremblote.Free();
    GLTest::TearDown();
  }

  // The picture is plain white, so any colour in the frame comes from the effect's tinting and the
  // shape comes from the mask alone. A failed ASSERT here leaves only this helper, not the calling
  // test.
  void WritePictures() {
    ASSERT_TRUE(WriteTestJpeg("data/pic_tremble.jpg", 256, 256, 3, SolidRgb(255, 255, 255)));
    ASSERT_TRUE(WriteTestJpeg("data/pic_tremble_mask.jpg", 256, 256, 1, [](int x, int y, unsigned char* p) {
      bool inside = x >= kSquareFrom && x < kSquareTo && y >= kSquareFrom && y < kSquareTo;
      p[0] = inside ? 255 : 0;
    }));
  }

  // AddEvent takes a writable char pointer, so the text is copied into a member that lasts as long
  // as the test. The head of the event list is returned, which is the new event as long as a test
  // adds just one.
  TrembloteEvent* Add(const char* params) {
    line = params;
    tremblote.AddEvent(0, 10000, 0, line.data());
    return static_cast<TrembloteEvent*>(tremblote.events);
  }

  TempDir dir;
  TrembloteEffect tremblote;
  std::string line;
};

// Whether the screen pixel lies well inside the square moved by the offset,
// or well outside it.
bool Inside(int x, int y, const TrembloteOffset& o, int margin) {
  // A positive margin shrinks the square and a negative one grows it. With offset 0 and margin 4,
  // x from 100 to 155 is inside.
  return x >= kSquareFrom + o.dx + margin && x < kSquareTo + o.dx - margin && y >= kSquareFrom + o.dy + margin &&
         y < kSquareTo + o.dy - margin;
}
// Not the plain opposite of Inside with the same margin: the 8-pixel band around each edge is
// neither, so blurred edges are never judged.
bool Outside(int x, int y, const TrembloteOffset& o) { return !Inside(x, y, o, -kMargin); }

TEST_F(TrembloteDrawTest, YellowAndRedCopiesUnderABlackSilhouette) {
  WritePictures();
  TrembloteEvent* event = Add("pic_tremble.jpg pic_tremble_mask.jpg");
  ASSERT_FLOAT_EQ(tremblote.Load(), 1.0f);
  const int t = 4015;  // copies 1 and 2 about 30 pixels right and left, the black one nearly in place
  TrembloteOffset o[kTrembloteCopies];
  ExpectedOffsets(t, 1, o);
  ClearScreen(1, 1, 1);
  tremblote.Render(t, event);

  // Green, for example, is 0.843 × 0.8 + 0.2 = 0.874, times 255 is 223; the 0.2 is the white
  // showing through.
  const Rgb yellow{255, 223, 71};  // (1, 0.843, 0.1) at 0.8 over white
  const Rgb red{255, 104, 51};     // (1, 0.258, 0) at 0.8 over white
  int probes[3] = {0, 0, 0};
  // 40 to 219 takes in every place the square can reach, from 96 - 31 = 65 to 160 + 31 = 191, plus
  // some untouched white.
  for (int y = 40; y < 220; y += 3) {
    for (int x = 40; x < 220; x += 3) {
      Rgb seen = ReadPixel(x, y);
      // Tested from the top copy down: black hides the other two, and red lies over yellow.
      if (Inside(x, y, o[2], kMargin)) {
        EXPECT_PRED3(Near, seen, (Rgb{0, 0, 0}), 3) << x << "," << y;
        probes[2]++;
      } else if (Inside(x, y, o[1], kMargin) && Outside(x, y, o[2])) {
        // Yellow is not ruled out here. At about 30 pixels right and left the two barely overlap:
        // red's inner part ends near 160 - 30 - 4 = 126, where yellow begins at 96 + 30 = 126.
        // Another t may need the extra condition.
        EXPECT_PRED3(Near, seen, red, 3) << x << "," << y;
        probes[1]++;
      } else if (Inside(x, y, o[0], kMargin) && Outside(x, y, o[1]) && Outside(x, y, o[2])) {
        EXPECT_PRED3(Near, seen, yellow, 3) << x << "," << y;
        probes[0]++;
      } else if (Outside(x, y, o[0]) && Outside(x, y, o[1]) && Outside(x, y, o[2])) {
        EXPECT_PRED3(Near, seen, kWhite, 3) << x << "," << y;
      }
    }
  }
  // The chosen t leaves part of every copy uncovered.
  EXPECT_GT(probes[0], 0);
  EXPECT_GT(probes[1], 0);
  EXPECT_GT(probes[2], 0);
  // Render must switch blending off again so that it does not leak into whatever is drawn next.
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
}

TEST_F(TrembloteDrawTest, MissingPictureAndMaskAreNamedOnceAndNothingIsDrawn) {
  TrembloteEvent* event = Add("gone.jpg gone_mask.jpg");
  // The capture spans Load and both renders, so a message repeated per frame would push the line
  // count above 1.
  testing::internal::CaptureStderr();
  ASSERT_FLOAT_EQ(tremblote.Load(), 1.0f);
  ClearScreen(1, 1, 1);
  tremblote.Render(100, event);
  tremblote.Render(200, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("gone_mask.jpg"), std::string::npos) << said;
  EXPECT_EQ(MeanBrightness(0, 0, 640, 480), 255);
}

TEST_F(TrembloteDrawTest, MissingMaskDrawsThePictureOpaque) {
  WritePictures();
  TrembloteEvent* event = Add("pic_tremble.jpg nomask.jpg");
  testing::internal::CaptureStderr();
  tremblote.Load();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("\"nomask.jpg\""), std::string::npos) << said;
  // A null mask is the state in which Render draws the whole picture solid.
  EXPECT_EQ(event->mask, nullptr);
  ClearScreen(1, 1, 1);
  tremblote.Render(4321, event);
  TrembloteOffset o[kTrembloteCopies];
  ExpectedOffsets(4321, 1, o);
  // The whole 256 × 256 picture is a black silhouette on top.
  EXPECT_EQ(ReadPixel(128 + o[2].dx, 128 + o[2].dy), (Rgb{0, 0, 0}));
}

TEST_F(TrembloteDrawTest, MissingPictureIsNamedAndItsMaskTakesItsPlace) {
  WritePictures();
  TrembloteEvent* event = Add("gone.jpg pic_tremble_mask.jpg");
  testing::internal::CaptureStderr();
  tremblote.Load();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("\"gone.jpg\""), std::string::npos) << said;
  // Fatal on null, because the next line reads through the pointer.
  ASSERT_NE(event->picture, nullptr);
  EXPECT_STREQ(event->picture->name, "pic_tremble_mask.jpg");
}

// The word none asks for no mask, so nothing is reported, whereas nomask.jpg is treated as a file
// that could not be found.
TEST_F(TrembloteDrawTest, NoneAsTheMaskIsNotAProblem) {
  WritePictures();
  Add("pic_tremble.jpg none");
  testing::internal::CaptureStderr();
  tremblote.Load();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
