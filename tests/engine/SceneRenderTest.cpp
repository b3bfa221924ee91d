// Drawing scenes in the sketch style, probed in a real GL frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/GLTestWindow.h"
#include "SceneFixtures.h"

namespace {

// Small scenes are written to bytes, loaded and drawn with DrawAsMoteur into a 640 × 480 frame,
// then judged by single pixels, by short rows of pixels across an edge, and by the viewport left
// behind. The camera tests skip drawing and compare the matrices that ApplyProjection and
// ApplyView load with reference ones from the draw helpers. The last test needs no window, as it
// checks the music formulas as plain numbers. Pixel positions depend on FrontTriangle and
// FrontCamera, so changing either moves the probes.
const Rgb kBackground{102, 102, 102};
const Rgb kOrange{255, 66, 0};

class SceneRender : public GLTest {
 protected:
  // The state the moteur effect sets up before drawing, on a grey frame.
  void Draw(Scene& scene, float phase = 0) {
    DrawAsMoteur(scene, phase);
  }

  void Load(const SceneRecord& record, Scene& scene) {
    // A failed assertion here leaves only this helper; the test itself runs on with an empty
    // scene.
    ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(record), scene));
  }
};

// True when some pixel of the row segment or column segment shows a stroke colour.
bool StrokeNear(int x0, int y0, int x1, int y1) {
  // Both ends of the range count, so a single point can be probed. Greys have equal red and blue
  // and give 0, while orange gives 255, so neither background nor shade is taken for a stroke.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Rgb c = ReadPixel(x, y);
      if (c.r - c.b > 30) return true;
    }
  return false;
}

TEST_F(SceneRender, FillAndShadeFollowTheFaceLight) {
  struct Case {
    const char* what;
    std::vector<Float3> lights;
    Rgb interior;
  };
  // From the face's centre the second light is 8 across and 6 in front, 10 away, so the light is 6
  // / 10 = 0.6. The black shade over it has opacity 0.2: 255 × 0.8 = 204 and 66 × 0.8 = 53. Unlit,
  // 0.8 of black covers the grey: 102 × 0.2 = 20. These opacities fit 0.8 minus the light, not
  // going below 0.
  const Case cases[] = {
      {"lit head-on: orange fill, no shade", {{0, -10, -1.0f / 3}}, kOrange},
      {"lit at 0.6: orange under a 0.2 shade", {{8, -6, -1.0f / 3}}, {204, 53, 0}},
      {"unlit: no fill, 0.8 shade", {}, {20, 20, 20}},
      {"light behind: as unlit", {{0, 10, 0}}, {20, 20, 20}},
  };
  for (const Case& c : cases) {
    SceneRecord s;
    s.meshes = {FrontTriangle()};
    s.cameras = {FrontCamera()};
    for (const Float3& p : c.lights) s.lights.push_back(LightRecord{p, 0, {}});
    Scene scene;
    Load(s, scene);
    Draw(scene);
    EXPECT_PRED3(Near, ReadPixel(320, 250), c.interior, 3) << c.what;
    EXPECT_EQ(ReadPixel(320, 60), kBackground) << c.what;   // above the apex
    EXPECT_EQ(ReadPixel(100, 300), kBackground) << c.what;  // left of the triangle
  }
}

TEST_F(SceneRender, StrokesLieOnTheMarkedEdgesOnly) {
  struct Case {
    std::array<int, 3> edges;
    bool bottom, right, left;
  };
  // Flag 0 belongs to edge a→b, flag 1 to b→c and flag 2 to c→a. Setting one at a time shows a
  // shifted or swapped assignment, which the all-on and all-off cases would miss.
  const Case cases[] = {
      {{1, 0, 0}, true, false, false},
      {{0, 1, 0}, false, true, false},
      {{0, 0, 1}, false, false, true},
      {{1, 1, 1}, true, true, true},
      {{0, 0, 0}, false, false, false},
  };
  for (const Case& c : cases) {
    SceneRecord s;
    s.meshes = {FrontTriangle(c.edges)};  // unlit: only strokes can be orange
    s.cameras = {FrontCamera()};
    Scene scene;
    Load(s, scene);
    Draw(scene);
    const std::string what = std::to_string(c.edges[0]) + std::to_string(c.edges[1]) +
                             std::to_string(c.edges[2]);
    // Edge a→b runs along y = 336; b→c and c→a pass (392, 216) and (248, 216).
    EXPECT_EQ(StrokeNear(320, 331, 320, 341), c.bottom) << what;
    EXPECT_EQ(StrokeNear(386, 216, 398, 216), c.right) << what;
    EXPECT_EQ(StrokeNear(242, 216, 254, 216), c.left) << what;
    EXPECT_FALSE(StrokeNear(320, 250, 320, 250)) << what;  // the inside takes no stroke
  }
}

TEST_F(SceneRender, EachCameraDrawsInItsOwnStrip) {
  struct Case {
    int cameras;
    std::vector<int> centres;
    std::vector<int> lefts;
    int lastX, lastWidth;
  };
  // Strips have whole-pixel widths: 640 / 3 gives 213, so they start at 0, 213 and 426 and column
  // 639 belongs to none.
  const Case cases[] = {
      {1, {320}, {0}, 0, 640},
      {2, {160, 480}, {0, 320}, 320, 320},
      {3, {106, 319, 532}, {0, 213, 426}, 426, 213},
  };
  for (const Case& c : cases) {
    SceneRecord s;
    s.meshes = {FrontTriangle()};
    s.lights = {LightRecord{{0, -10, 0}, 0, {}}};
    s.cameras.assign(c.cameras, FrontCamera());
    Scene scene;
    Load(s, scene);
    Draw(scene);
    for (size_t j = 0; j < c.centres.size(); ++j) {
      EXPECT_PRED3(Near, ReadPixel(c.centres[j], 250), kOrange, 3) << c.cameras << " strip " << j;
      EXPECT_EQ(ReadPixel(c.lefts[j] + 3, 250), kBackground) << c.cameras << " strip " << j;
    }
    // The last camera's viewport stays in force after drawing; it is not put back to the full
    // window.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], c.lastX);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.lastWidth);
    EXPECT_EQ(viewport[3], 480);
    // The aspect comes from the unrounded width, 640 / 3 / 480 = 0.4444; the rounded 213 / 480 =
    // 0.4438 would fail here.
    EXPECT_FLOAT_EQ(scene.cameras.back().aspect, 640.0f / c.cameras / 480.0f);
  }
}

TEST_F(SceneRender, SceneWithoutCamerasDrawsNothing) {
  SceneRecord s;
  s.meshes = {FrontTriangle({1, 1, 1})};
  s.lights = {LightRecord{{0, -10, 0}, 0, {}}};
  Scene scene;
  Load(s, scene);
  // An unusual viewport serves as a marker: had any strip been set up, these numbers would be
  // gone.
  draw::Viewport(10, 20, 30, 40);
  Draw(scene);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[2], 30);
  draw::Viewport(0, 0, 640, 480);
  EXPECT_EQ(ReadPixel(320, 250), kBackground);
}

void ExpectMatrix(draw::MatrixStack which, const float* expected, const char* what) {
  GLfloat actual[16];
  draw::GetMatrix(which, actual);
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(actual[k], expected[k], 1e-4 * (1 + std::fabs(expected[k]))) << what << " [" << k << "]";
}

TEST_F(SceneRender, ProjectionIsThePerspectiveOfTheCamera) {
  struct Case {
    float fov, aspect, nearPlane, farPlane;
  };
  const Case cases[] = {{0.92729521f, 4.0f / 3, 1, 100}, {1.5f, 0.5f, 0.1f, 20}, {0.3f, 2, 5, 5000}};
  for (const Case& c : cases) {
    draw::MatrixMode(draw::MatrixStack::Projection);
    draw::LoadIdentity();
    // The camera keeps its angle in radians, while this call takes degrees.
    draw::Perspective(c.fov * 180 / M_PI, c.aspect, c.nearPlane, c.farPlane);
    GLfloat reference[16];
    draw::GetMatrix(draw::MatrixStack::Projection, reference);
    draw::LoadIdentity();
    SceneCamera camera;
    camera.fov = c.fov, camera.aspect = c.aspect, camera.nearPlane = c.nearPlane, camera.farPlane = c.farPlane;
    camera.ApplyProjection();
    ExpectMatrix(draw::MatrixStack::Projection, reference, "projection");
    EXPECT_EQ(draw::GetMatrixMode(), draw::MatrixStack::Projection);
  }
}

TEST_F(SceneRender, ViewLooksFromEyeToTargetWithRoll) {
  struct Case {
    Vector3 eye, target;
    float roll;
  };
  const Case cases[] = {
      {{0, -10, 0}, {0, 0, 0}, 0},
      {{5, -5, 3}, {1, 2, -1}, 0.3f},
      {{0, 0, 0}, {3, 4, 5}, -1.2f},
      {{-2, 7, 1}, {4, -1, 0.5f}, 2.5f},
  };
  for (const Case& c : cases) {
    draw::MatrixMode(draw::MatrixStack::ModelView);
    draw::LoadIdentity();
    // The net up direction is (−sin r, 0, cos r) made perpendicular to the view.
    draw::LookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, -std::sin(c.roll), 0,
              std::cos(c.roll));
    GLfloat reference[16];
    draw::GetMatrix(draw::MatrixStack::ModelView, reference);
    // The wrong stack is chosen on purpose, so ApplyView has to switch to ModelView itself. That
    // stack still holds the reference, so multiplying onto it instead of replacing it would show.
    draw::MatrixMode(draw::MatrixStack::Projection);
    SceneCamera camera;
    camera.eye.value = c.eye;
    camera.target.value = c.target;
    camera.roll.value = c.roll;
    camera.ApplyView();
    ExpectMatrix(draw::MatrixStack::ModelView, reference, "view");
    EXPECT_EQ(draw::GetMatrixMode(), draw::MatrixStack::ModelView);
  }
  SceneCamera front;
  front.eye.value = Vector3{0, -10, 0};
  front.ApplyView();
  // ApplyView also stores the up direction it worked out; looking level along y without roll, that
  // is the z axis.
  EXPECT_NEAR(front.up.z, 1, 1e-6);
}

// The formulas hold wherever they are finite; only their singular points
// give the silent values.
TEST(MusicCoupling, FormulasAndTheirSingularPoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float value, expected;
  };
  // The finite scale values fit 1 − 1 / log10(bin): bin 0.01 gives 1 + 1/2 = 1.5. The shifts fit
  // 0.5 − 1 / log10(5 × bin): 0.002 gives log10(0.01) = −2 and so 1. Zero, negative and NaN bins
  // have no usable logarithm, and a logarithm of 0 would divide by zero. Jitter is quadratic, 50 ×
  // (level / 128)², so half the level gives a quarter, 12.5.
  const Case cases[] = {
      {"scale, silent spectrum", MusicScale(0), 1.25f},
      {"scale, not a number", MusicScale(nan), 1.25f},
      {"scale, bin 0.01", MusicScale(0.01f), 1.5f},
      {"scale, bin 0.1", MusicScale(0.1f), 2},
      {"scale, bin 0.9 (finite: used as it is)", MusicScale(0.9f), 22.8543f},
      {"scale, bin 2", MusicScale(2), -2.32193f},
      {"scale, log10 of 1 gives silence", MusicScale(1), 1.25f},
      {"shift, silent spectrum", MusicShift(0), 0.5f},
      {"shift, not a number", MusicShift(nan), 0.5f},
      {"shift, bin 0.002", MusicShift(0.002f), 1},
      {"shift, bin 0.1", MusicShift(0.1f), 3.82193f},
      {"shift, bin 0.15 (finite: used as it is)", MusicShift(0.15f), 8.50392f},
      {"shift, negative bin gives silence", MusicShift(-1), 0.5f},
      {"jitter, full level", MusicJitter(128), 50},
      {"jitter, half level", MusicJitter(64), 12.5f},
      {"jitter, silence", MusicJitter(0), 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-3) << c.what;
  for (float b : {0.3f, 0.9f, 1.0f, 1.1f, 1e6f, -5.0f}) {
    EXPECT_TRUE(std::isfinite(MusicScale(b))) << b;
    EXPECT_TRUE(std::isfinite(MusicShift(b))) << b;
  }
}

}  // namespace
