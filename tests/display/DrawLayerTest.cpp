// The drawing layer against OpenGL 1.1's fixed pipeline in one Mesa
// context: each scene of DrawScenes.cpp drawn both ways, read back and
// compared pixel by pixel within the case's tolerance.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DrawPainters.h"
#include "DrawScenes.h"
#include "support/GLTestWindow.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

using Frame = std::vector<unsigned char>;  // RGB rows, bottom first

Frame Render(Painter& painter, const Scene& scene) {
  glViewport(0, 0, kWidth, kHeight);
  glScissor(0, 0, kWidth, kHeight);
  painter.Reset();
  scene(painter);
  painter.Finish();
  Frame frame(static_cast<size_t>(kWidth) * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}

struct Difference {
  int differing = 0;     // pixels not equal
  int beyondSlack = 0;   // pixels differing by more than the slack in a channel
  int largest = 0;       // the largest channel difference
};

Difference CompareFrames(const Frame& a, const Frame& b, int slack) {
  Difference d;
  for (size_t i = 0; i < a.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
    d.differing += worst > 0;
    d.beyondSlack += worst > slack;
    d.largest = std::max(d.largest, worst);
  }
  return d;
}

// The pixels not of the frame's most common colour.
int PixelsOffBackground(const Frame& frame) {
  std::map<uint32_t, int> counts;
  for (size_t i = 0; i < frame.size(); i += 3) ++counts[frame[i] << 16 | frame[i + 1] << 8 | frame[i + 2]];
  int most = 0;
  for (const auto& entry : counts) most = std::max(most, entry.second);
  return static_cast<int>(frame.size() / 3) - most;
}

constexpr int kDrawnAtLeast = 500;

// With Q2_DRAW_FRAMES naming a folder, both frames land there as PPM.
void SaveFrames(const std::string& name, const Frame& fixed, const Frame& layer) {
  const char* folder = std::getenv("Q2_DRAW_FRAMES");
  if (!folder) return;
  for (auto [suffix, frame] : {std::pair{"fixed", &fixed}, std::pair{"layer", &layer}}) {
    std::string path = std::string(folder) + "/" + name + "_" + suffix + ".ppm";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) continue;
    std::fprintf(out, "P6 %d %d 255\n", kWidth, kHeight);
    for (int row = kHeight - 1; row >= 0; --row)
      std::fwrite(frame->data() + static_cast<size_t>(row) * kWidth * 3, 1, kWidth * 3, out);
    std::fclose(out);
  }
}

class DrawLayerMatchesFixedPipeline : public GLTest, public ::testing::WithParamInterface<SceneCase> {
 protected:
  DrawLayerMatchesFixedPipeline() { context = GLContextKind::DesktopCompatibility; }
};

TEST_P(DrawLayerMatchesFixedPipeline, PixelForPixel) {
  const SceneCase& c = GetParam();
  auto fixed = MakeFixedPipelinePainter();
  auto layer = MakeLayerPainter();
  // The fixed pipeline draws first and leaves its state behind, which the
  // layer's draws must not be swayed by.
  Frame expected = Render(*fixed, c.scene);
  Frame actual = Render(*layer, c.scene);
  draw::Close();
  SaveFrames(c.name, expected, actual);
  Difference d = CompareFrames(expected, actual, c.tolerance.slack);
  std::printf("%s: %d pixels differ, %d by more than %d, largest difference %d\n", c.name.c_str(), d.differing,
              d.beyondSlack, c.tolerance.slack, d.largest);
  EXPECT_LE(d.beyondSlack, c.tolerance.pixels) << "largest difference " << d.largest;
  // A scene that draws nothing would match trivially.
  EXPECT_GT(PixelsOffBackground(expected), kDrawnAtLeast) << "the scene draws almost nothing";
}

// The matrices themselves, entry by entry, against Mesa's and GLU's.
struct MatrixCase {
  const char* name;
  std::function<void(Painter&)> build;
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

class DrawMatricesMatchGL : public GLTest, public ::testing::WithParamInterface<MatrixCase> {
 protected:
  DrawMatricesMatchGL() { context = GLContextKind::DesktopCompatibility; }
};

TEST_P(DrawMatricesMatchGL, EntryForEntry) {
  auto fixed = MakeFixedPipelinePainter();
  auto layer = MakeLayerPainter();
  float expected[16], actual[16];
  for (Painter* painter : {fixed.get(), layer.get()}) {
    painter->Reset();
    painter->MatrixMode(draw::MatrixStack::ModelView);
    GetParam().build(*painter);
  }
  glGetFloatv(GL_MODELVIEW_MATRIX, expected);
  draw::GetMatrix(draw::MatrixStack::ModelView, actual);
  draw::Close();
  // Equal but for the last bit or two of a float, which moves no pixel.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], expected[i], 4e-7 * std::max(1.0f, std::fabs(expected[i]))) << "entry " << i;
}

const MatrixCase kMatrixCases[] = {
    {"Translate", [](Painter& p) { p.Translate(1.5f, -2.25f, 7); }},
    {"RotateAboutZ", [](Painter& p) { p.Rotate(33.3f, 0, 0, 1); }},
    {"RotateAboutSlantedAxis", [](Painter& p) { p.Rotate(-127, 1, 1, 1); }},
    {"Scale", [](Painter& p) { p.Scale(16, 0.5f, 3); }},
    {"Ortho", [](Painter& p) { p.Ortho(0, 640, 480, 0, -1, 1); }},
    {"Frustum", [](Painter& p) { p.Frustum(-1, 0.6, -0.5, 0.8, 1.5, 30); }},
    {"Perspective", [](Painter& p) { p.Perspective(75 + 15 * std::fabs(std::sin(30 * 0.37)), 1.337, 0.1, 60); }},
    {"LookAt", [](Painter& p) { p.LookAt(3, 4, 9, 0.5, 0, 0, 0.1, 1, 0); }},
    {"Composed", [](Painter& p) {
       p.Perspective(60, 1.337, 1, 200);
       p.Translate(0, 0, -10);
       p.Scale(12.5f, 12.5f, 12.5f);
       p.PushMatrix();
       p.Rotate(80, 0, 1, 0);
       p.PopMatrix();
       p.Rotate(2.14159f * 7, 0, 0, 1);
       p.Translate(-13, 0, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Operations, DrawMatricesMatchGL, ::testing::ValuesIn(kMatrixCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Scenes, DrawLayerMatchesFixedPipeline, ::testing::ValuesIn(SceneCases()),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

}  // namespace
