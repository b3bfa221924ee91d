#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "effects/shapes.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

struct MorphCase {
  int t;
  float factor;
};

TEST(ShapesTimeline, MorphFactor) {
  const MorphCase cases[] = {
      {30000, 1},  // before the first morph time
      {30958, 0},  // interval 0 opens on the lattice
      {32152, 1194.0f / 1195},
      {32153, 1},  // interval 1 runs back
      {32306, 1 - 153.0f / 459},
      {50000, 1 - 7499.0f / 23595},  // the long odd interval 42501 to 66096
      {75700, 1 - 2383.0f / 2636},   // 73317 to 75953 decides, although 75582 to 76582 holds it too
      {75952, 1 - 2635.0f / 2636},
      {75953, 1 - 371.0f / 1000},    // the interval 75953 to 75582 holds nothing: the jump
      {76581, 1 - 999.0f / 1000},
      {76582, 0},
      {87503, 838.0f / 839},
      {87504, 1},  // from the last morph time on
      {200000, 1},
  };
  for (const MorphCase& c : cases) EXPECT_NEAR(ShapesMorphFactor(c.t), c.factor, 1e-6) << c.t;
}

struct WindowCase {
  int t, previous, window;
};

TEST(ShapesTimeline, WindowLookup) {
  const WindowCase cases[] = {
      {1000, 7, 7},    // before the first shape time: the previous window
      {29872, 7, 7},   // a shape time itself keeps the previous window
      {29873, 7, 0},
      {31367, 1, 1},
      {31368, 1, 2},
      {38235, 0, 18},
      {38866, 0, 18},
      {38867, 0, 20},  // 38867 to 38523 holds nothing: window 19 is never chosen
      {40166, 0, 20},
      {40167, 20, 20},
      {50000, 0, 26},  // 42942 to 68670
      {87600, 0, 64},
      {87829, 64, 64},
      {90000, 12, 12},  // after the last
  };
  for (const WindowCase& c : cases) EXPECT_EQ(ShapesWindow(c.t, c.previous), c.window) << c.t;
  for (int t = 29000; t < 90000; ++t) ASSERT_NE(ShapesWindow(t, -1), 19) << t;
}

struct PullCase {
  float c, m, pulled;
};

TEST(ShapesLattice, PullTowardsTheLatticePointAbove) {
  const PullCase cases[] = {
      {0.3f, 0, 1},   {0.3f, 1, 0.3f},       {0.3f, 0.5f, 0.65f}, {-0.3f, 0, 0},
      {-1.5f, 0, -1}, {-1.5f, 0.5f, -1.25f}, {2, 0, 2},           {2, 0.37f, 2},
  };
  for (const PullCase& c : cases) EXPECT_NEAR(ShapesLatticePull(c.c, c.m), c.pulled, 1e-6) << c.c << " " << c.m;
}

// Window 4 is (0, 0, 1, 4, 0, 3, 0, 3): R = cos(phi)^4 + 0^0 + 1^3 + 0^3, so
// the exponent-0 term adds 1 everywhere and the solid runs from radius 3 at
// the pole to radius 2 at the equator.
TEST(ShapesMesh, WindowFourSmoothAndOnTheLattice) {
  std::vector<float> smooth(3 * kShapeVertices), blocky(3 * kShapeVertices);
  GenerateShapeMesh(4, 1, smooth.data());
  GenerateShapeMesh(4, 0, blocky.data());
  // The pole: every vertex of row 0 at (0, 3, 0).
  for (int j = 0; j < kShapeSide; ++j) {
    EXPECT_NEAR(smooth[3 * j], 0, 1e-6);
    EXPECT_NEAR(smooth[3 * j + 1], 3, 1e-6);
  }
  // The equator, row 24.
  for (int j = 0; j < kShapeSide; ++j) {
    const float* p = &smooth[3 * (24 * kShapeSide + j)];
    double theta = j * M_PI / 24;
    EXPECT_NEAR(p[0], 2 * std::cos(theta), 1e-5) << j;
    EXPECT_NEAR(p[1], 0, 1e-5) << j;
    EXPECT_NEAR(p[2], 2 * std::sin(theta), 1e-5) << j;
  }
  // On the lattice: (2 cos, ~0, 2 sin) of pi/24 goes to (2, 0, 1).
  const float* p = &blocky[3 * (24 * kShapeSide + 1)];
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 1);
  for (float c : blocky) ASSERT_EQ(c, std::ceil(c));
}

// Positions (j, i, a j) for vertex i × 48 + j: a plane. Away from the seams
// all six triangles around a vertex agree, so the mean is their unit normal.
std::vector<float> Plane(float slope) {
  std::vector<float> positions(3 * kShapeVertices);
  for (int v = 0; v < kShapeVertices; ++v) {
    positions[3 * v] = static_cast<float>(v % kShapeSide);
    positions[3 * v + 1] = static_cast<float>(v / kShapeSide);
    positions[3 * v + 2] = slope * static_cast<float>(v % kShapeSide);
  }
  return positions;
}

TEST(ShapesNormals, MeanOfSixUnitNormals) {
  std::vector<float> normals(3 * kShapeVertices);
  struct {
    float slope;
    float x, z;
  } planes[] = {{0, 0, 1}, {1, -0.70710678f, 0.70710678f}};
  for (const auto& plane : planes) {
    BuildShapeNormals(Plane(plane.slope).data(), normals.data());
    for (int v : {1 * 48 + 1, 20 * 48 + 30, 46 * 48 + 46}) {
      EXPECT_NEAR(normals[3 * v], plane.x, 1e-6) << v;
      EXPECT_NEAR(normals[3 * v + 1], 0, 1e-6) << v;
      EXPECT_NEAR(normals[3 * v + 2], plane.z, 1e-6) << v;
    }
  }
  // Every point in one place: no direction anywhere, so each vector counts
  // as (1, 1, 1), and the mean is not scaled back to unit length.
  std::vector<float> collapsed(3 * kShapeVertices, 0.5f);
  BuildShapeNormals(collapsed.data(), normals.data());
  for (float n : normals) ASSERT_EQ(n, 1.0f);
}

// Where the strip runs from the end of one row into the next, the triangles
// around a vertex disagree and their mean is shorter than one.
TEST(ShapesNormals, MeanAtTheSeamIsShorterThanOne) {
  std::vector<float> normals(3 * kShapeVertices);
  BuildShapeNormals(Plane(0).data(), normals.data());
  const int v = 10 * 48 + 47;
  double length = std::sqrt(normals[3 * v] * normals[3 * v] + normals[3 * v + 1] * normals[3 * v + 1] +
                            normals[3 * v + 2] * normals[3 * v + 2]);
  EXPECT_LT(length, 0.99);
}

class ShapesEffectTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    shapes.Init();
  }
  void TearDown() override {
    shapes.Free();
    GLTest::TearDown();
  }

  ShapesEvent* Add(int start, int duration, const char* params) {
    lines.emplace_back(params ? params : "");
    shapes.AddEvent(start, duration, 0, params ? lines.back().data() : nullptr);
    EffectEvent* e = shapes.events;
    while (e->next) e = e->next;
    return static_cast<ShapesEvent*>(e);
  }

  // Draws over the background; returns the shares of untouched and of
  // orange pixels.
  void Draw(int t, ShapesEvent* event, double* background, double* orange) {
    draw::ClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
    shapes.Render(t, event);
    draw::Finish();
    std::vector<unsigned char> frame(640 * 480 * 3);
    glReadBuffer(GL_BACK);
    ReadRgbPixels(0, 0, 640, 480, frame.data());
    long untouched = 0, lit = 0;
    for (size_t k = 0; k < frame.size(); k += 3) {
      Rgb c{frame[k], frame[k + 1], frame[k + 2]};
      untouched += c == kBackground;
      lit += c.r >= 60 && c.g >= c.r * 0.45 && c.g <= c.r * 0.75 && c.b <= c.r * 0.35;
    }
    *background = untouched / (640.0 * 480.0);
    *orange = lit / (640.0 * 480.0);
  }

  const Rgb kBackground{40, 40, 160};
  TempDir dir;
  ShapesEffect shapes;
  std::vector<std::string> lines;
};

TEST_F(ShapesEffectTest, VariantFromTheFirstToken) {
  EXPECT_EQ(Add(0, 10, "1")->variant, 1);
  EXPECT_EQ(Add(0, 10, "  7 junk")->variant, 7);
  EXPECT_EQ(Add(0, 10, "")->variant, 0);
  EXPECT_EQ(Add(0, 10, nullptr)->variant, 0);
}

// Without "bite.jpg" one line names the file and the solid is drawn as ever;
// Load seeds the generator with the calendar time either way.
TEST_F(ShapesEffectTest, MissingPictureNamedOnceSolidDrawn) {
  FixCalendarTime(1234);
  ShapesEvent* event = Add(29000, 2000, "1");
  testing::internal::CaptureStderr();
  EXPECT_GE(shapes.Load(), 1.0f);
  EXPECT_GE(shapes.Load(), 1.0f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"bite.jpg\""), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  // The first draw after seeding: (1234 × 214013 + 2531011) / 65536 mod 32768.
  EXPECT_EQ(Rand(), static_cast<int>(((1234u * 214013u + 2531011u) >> 16) & 0x7FFF));

  double background = 0, orange = 0;
  Draw(30000, event, &background, &orange);
  EXPECT_GT(orange, 0.02);
  EXPECT_LT(background, 0.9);
}

TEST_F(ShapesEffectTest, PictureBoundButNotShown) {
  ASSERT_TRUE(WriteTestJpeg("data/bite.jpg", 64, 64, 3, SolidRgb(0, 255, 0)));
  ShapesEvent* event = Add(29000, 2000, "1");
  testing::internal::CaptureStderr();
  EXPECT_GE(shapes.Load(), 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Image* picture = LoadImage("bite.jpg", 1);
  ASSERT_NE(picture, nullptr);
  ASSERT_GT(picture->tileCount, 0);
  draw::BindTexture(0);
  double background = 0, orange = 0;
  Draw(30000, event, &background, &orange);
  EXPECT_EQ(draw::BoundTexture(), picture->tiles[0].texture);
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Texture2D));
  // No green of the picture anywhere: the solid is untextured.
  EXPECT_GT(orange, 0.02);
  ReleaseImage(picture);
}

// Window 0, smooth, at 30000: a solid around the point (2, 0, -7) for a
// non-zero variant, around (-2, 0, -7) for variant 0, which rises out of
// sight after 87504 (one unit every 127.6 ms).
TEST_F(ShapesEffectTest, PlacementByVariantAndTheRise) {
  ShapesEvent* right = Add(29000, 2000, "1");
  ShapesEvent* left = Add(29000, 2000, "0");
  ASSERT_GE(shapes.Load(), 1.0f);
  double background = 0, orange = 0;

  Draw(30000, right, &background, &orange);
  // (2, 0, -7) projects to x = 320 + 320 × 2 / (7 tan 30° × 1.337).
  EXPECT_FALSE(ReadPixel(438, 240) == kBackground);
  EXPECT_EQ(ReadPixel(20, 240), kBackground);
  EXPECT_GT(orange, 0.02);

  Draw(30000, left, &background, &orange);
  EXPECT_FALSE(ReadPixel(202, 240) == kBackground);
  EXPECT_EQ(ReadPixel(620, 240), kBackground);

  left->start = 87000;
  left->duration = 3000;
  Draw(87504, left, &background, &orange);
  EXPECT_LT(background, 0.95);
  Draw(89000, left, &background, &orange);  // 11.7 units up
  EXPECT_EQ(background, 1.0);
}

}  // namespace
