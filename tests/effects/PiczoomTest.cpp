/*
 * Checks a zoom effect by drawing a picture whose pixels encode their own coordinates and reading
 * back which one landed where on the screen. The fixture puts the picture in the image cache, adds
 * an event, loads until the effect reports completion and hands that event to the test for
 * rendering. Other tests cover a picture without tiles, an event without parameters and the
 * reference count.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../resources/TestPictures.h"
#include "core/Script.h"
#include "display/draw/Draw.h"
#include "effects/piczoom.h"
#include "display/Texture.h"
#include "support/GLTestWindow.h"

namespace {

// Each pixel says where it is: red and green the low bytes of x and y, blue
// their high bytes.
void Encode(int x, int y, unsigned char* p) {
  p[0] = static_cast<unsigned char>(x & 255);
  p[1] = static_cast<unsigned char>(y & 255);
  // Four bits for each high part: pixel (500, 400) becomes 244, 144 and 0x11, which Decode turns
  // back into 256 + 244 and 256 + 144.
  p[2] = static_cast<unsigned char>(((x >> 8) << 4) | (y >> 8));
}

void Decode(const Rgb& c, int* x, int* y) {
  *x = c.r | ((c.b >> 4) << 8);
  *y = c.g | ((c.b & 15) << 8);
}

class PiczoomTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    zoom.Init();
  }
  void TearDown() override {
    // The effect drops its reference before the fixture drops its own, and both go while the GL
    // window still exists.
    zoom.Free();
    ReleaseImage(picture);
    GLTest::TearDown();
  }

  // The picture as another effect would leave it: in the cache under its
  // name, with textures.
  void MakeTexturedPicture() {
    picture = MakeImage(640, 480, 3, Encode);
    picture->name = "zoom.jpg";
    CreateTextures(picture, kAlphaNone);
    // Nearest keeps the codes whole: blending x = 255 with x = 256 would mix the low bytes 255 and
    // 0 into a position far away.
    SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
  }

  PiczoomEvent* AddAndLoad(const char* params) {
    // AddEvent takes a writable buffer, so the literal is copied into a member that lives as long
    // as the fixture.
    line = params;
    zoom.AddEvent(1000, 1000, 0, line.data());
    while (zoom.Load() < 1.0f) {
    }
    return static_cast<PiczoomEvent*>(zoom.events);
  }

  PiczoomEffect zoom;
  Image* picture = nullptr;
  std::string line;
};

// With progress p, zooming in has scale 1 + 50p² and moves the centre evenly from (320, 240) to
// the focus; zooming out uses 1 - p instead. Half way to (100, 60) that gives 13.5 and (210, 150).
struct ZoomCase {
  const char* label;
  const char* params;
  int offset;
  float scale;
  int cx, cy;  // picture pixel at the screen centre
};

class PiczoomScaleTest : public PiczoomTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(PiczoomScaleTest, CentrePointAndScale) {
  const ZoomCase& c = GetParam();
  MakeTexturedPicture();
  PiczoomEvent* event = AddAndLoad(c.params);
  ASSERT_EQ(event->picture, picture);
  draw::ClearColor(0, 0, 0, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  draw::BlendFunction(draw::BlendFactor::One, draw::BlendFactor::Zero);
  zoom.Render(event->start + c.offset, event);
  // A screen pixel at (320 + d, 240 + d) shows the picture pixel
  // (cx, cy) + (d + 0.5) / scale.
  for (int d : {-150, -40, 0, 40, 150}) {
    int x, y;
    Decode(ReadPixel(320 + d, 240 + d), &x, &y);
    // For inHalfWay and d = 40 this is 210 + 40.5 / 13.5 = 213.
    double expectedX = c.cx + (d + 0.5) / c.scale;
    double expectedY = c.cy + (d + 0.5) / c.scale;
    EXPECT_NEAR(x, std::floor(expectedX), 1) << "offset " << d;
    EXPECT_NEAR(y, std::floor(expectedY), 1) << "offset " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Times, PiczoomScaleTest,
    ::testing::Values(ZoomCase{"inAtStart", "zoom.jpg 100 60 1", 0, 1.0f, 320, 240},
                      ZoomCase{"inHalfWay", "zoom.jpg 100 60 1", 500, 13.5f, 210, 150},
                      ZoomCase{"inNearEnd", "zoom.jpg 100 60 1", 999, 1 + 50 * 0.999f * 0.999f, 100, 60},
                      ZoomCase{"outAtStart", "zoom.jpg 500 400 0", 0, 51.0f, 500, 400},
                      ZoomCase{"outHalfWay", "zoom.jpg 500 400 0", 500, 13.5f, 410, 320},
                      ZoomCase{"outNearEnd", "zoom.jpg 500 400 0", 999, 1 + 50 * 0.001f * 0.001f, 320, 240}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PiczoomTest, WithoutTilesNothingIsDrawnAndThatIsSaidOnce) {
  picture = MakeImage(640, 480, 3, Encode);
  picture->name = "zoom.jpg";
  PiczoomEvent* event = AddAndLoad("zoom.jpg 100 60 1");
  draw::ClearColor(0, 0, 1, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  // Depth test, depth writes and blending start opposite to what is expected at the end, so the
  // checks cannot pass on leftover state.
  draw::Enable(draw::Feature::DepthTest);
  draw::DepthMask(true);
  draw::Disable(draw::Feature::Blend);
  testing::internal::CaptureStderr();
  zoom.Render(1000, event);
  zoom.Render(1500, event);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("zoom.jpg"), std::string::npos) << said;
  EXPECT_EQ(ReadPixel(320, 240), (Rgb{0, 0, 255}));
  // Drawing nothing still leaves the zoom's state for the effects after it.
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::DepthTest));
  EXPECT_TRUE(draw::IsEnabled(draw::Feature::Blend));
}

TEST_F(PiczoomTest, WithoutParamsReadsNothing) {
  // A scan left in progress by someone else must not be taken as parameters.
  char other[] = "other.jpg 7 8 1";
  NextToken(other);
  zoom.AddEvent(0, 1000, 0, nullptr);
  auto* event = static_cast<PiczoomEvent*>(zoom.events);
  EXPECT_EQ(event->pictureName, nullptr);
  EXPECT_EQ(event->focusX, 0);
  EXPECT_EQ(event->focusY, 0);
  EXPECT_EQ(event->zoomIn, 0);
}

TEST_F(PiczoomTest, LoadTakesASharedReferenceAndFreeDropsIt) {
  MakeTexturedPicture();
  // The capitals require a cache lookup that ignores case; the second reference is the effect's,
  // beside the fixture's own.
  AddAndLoad("ZOOM.JPG 1 2 1");
  EXPECT_EQ(picture->refCount, 2);
  zoom.Free();
  EXPECT_EQ(picture->refCount, 1);
}

}  // namespace
