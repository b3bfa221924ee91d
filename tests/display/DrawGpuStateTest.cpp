// The drawing layer sends OpenGL only the state that changed since it last
// sent it. Code that changes GL state behind its back (the window's
// presentation, fixed-pipeline drawing) must leave the layer drawing as if
// nothing had happened: a scene drawn in two halves, with such a change
// between them, gives the frame of the same scene drawn without it.
#define GL_GLEXT_PROTOTYPES  // the GL 3 functions
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

using Frame = std::vector<unsigned char>;  // RGBA rows, bottom first

Frame ReadFrame() {
  Frame frame(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}

void Quad(float left, float bottom, float right, float top, float z) {
  draw::Begin(draw::Primitive::Quads);
  draw::TexCoord(0, 0);
  draw::Vertex(left, bottom, z);
  draw::TexCoord(1, 0);
  draw::Vertex(right, bottom, z);
  draw::TexCoord(1, 1);
  draw::Vertex(right, top, z);
  draw::TexCoord(0, 1);
  draw::Vertex(left, top, z);
  draw::End();
}

// Sets every part of the state the GPU sees to a value other than GL's
// initial one, and draws with it.
void FirstHalf() {
  draw::Close();
  draw::Open();
  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::Ortho(0, kWidth, 0, kHeight, -1, 1);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::ClearColor(0.2f, 0.3f, 0.4f, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);

  draw::Enable(draw::Feature::DepthTest);
  draw::DepthFunction(draw::Compare::LessOrEqual);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Viewport(20, 10, 600, 460);
  draw::Enable(draw::Feature::ScissorTest);
  draw::Scissor(40, 30, 560, 420);
  draw::ColorMask(true, true, false, true);
  draw::ClearColor(0.9f, 0.1f, 0.6f, 1);
  draw::LineWidth(5);

  static const unsigned char kTexels[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 0, 64};
  draw::TextureId texture = draw::CreateTexture();
  draw::BindTexture(texture);
  draw::TextureImage(draw::PixelFormat::Rgba, 2, 2, kTexels);
  draw::TextureFilters(draw::TextureFilter::Nearest, draw::TextureFilter::Nearest);
  draw::Enable(draw::Feature::Texture2D);
  draw::Color(1, 1, 1, 0.8f);
  Quad(100, 100, 400, 300, -0.5f);
  draw::Begin(draw::Primitive::Lines);
  draw::Vertex(50, 400, 0);
  draw::Vertex(300, 420, 0);
  draw::End();
  draw::Flush();
}

// Draws on without changing any of that state, but for a texture with odd
// rows (which the unpack alignment decides).
void SecondHalf() {
  draw::Clear(draw::ClearBuffers::Color);  // the scissor box, in the clear colour, masked
  draw::Color(1, 1, 1, 0.6f);
  Quad(250, 200, 550, 420, 0.2f);  // behind the first quad where they meet
  draw::Disable(draw::Feature::Texture2D);
  draw::Color(1, 0.8f, 0.2f, 1);
  draw::Begin(draw::Primitive::Lines);
  draw::Vertex(30, 40, 0);
  draw::Vertex(600, 440, 0);
  draw::End();

  static const unsigned char kOddRows[] = {255, 0, 0, 0, 255, 0, 0, 0, 255,  //
                                           255, 255, 0, 0, 255, 255, 255, 0, 255,
                                           255, 255, 255, 0, 0, 0, 128, 128, 128};
  draw::TextureId texture = draw::CreateTexture();
  draw::BindTexture(texture);
  draw::TextureImage(draw::PixelFormat::Rgb, 3, 3, kOddRows);
  draw::TextureFilters(draw::TextureFilter::Nearest, draw::TextureFilter::Nearest);
  draw::Enable(draw::Feature::Texture2D);
  draw::Color(1, 1, 1, 1);
  Quad(60, 320, 200, 440, 0);
  draw::Finish();
}

struct Disturbance {
  std::string name;
  std::function<void(GLWindow&)> disturb;
};

void PrintTo(const Disturbance& disturbance, std::ostream* out) { *out << disturbance.name; }

void ThenForget(const std::function<void()>& change) {
  change();
  draw::ForgetGpuState();
}

// What code beside the layer does to GL's state, each followed by what
// that code does to tell the layer.
const std::vector<Disturbance> kDisturbances = {
    {"WindowPresentation", [](GLWindow& window) { window.PumpFrame(); }},
    {"BlendingAndDepth", [](GLWindow&) {
       ThenForget([] {
         glDisable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ZERO);
         glDisable(GL_DEPTH_TEST);
         glDepthFunc(GL_ALWAYS);
         glDepthMask(GL_FALSE);
       });
     }},
    {"ScissorViewportMaskAndClearColor", [](GLWindow&) {
       ThenForget([] {
         glDisable(GL_SCISSOR_TEST);
         glScissor(0, 0, 10, 10);
         glViewport(0, 0, 100, 100);
         glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
         glClearColor(0, 0, 0, 1);
       });
     }},
    {"TextureUnitAndUnpacking", [](GLWindow&) {
       ThenForget([] {
         glActiveTexture(GL_TEXTURE1);
         glBindTexture(GL_TEXTURE_2D, 0);
         glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
       });
     }},
    {"SamplerAndArrays", [](GLWindow&) {
       ThenForget([] {
         GLuint sampler = 0, vertexArray = 0;
         glGenSamplers(1, &sampler);
         glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
         glBindSampler(0, sampler);
         glGenVertexArrays(1, &vertexArray);
         glBindVertexArray(vertexArray);
       });
     }},
    {"FixedPipelineRasterization", [](GLWindow&) {
       ThenForget([] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
         glLineWidth(1);
       });
     }},
};

// A desktop context, where fixed-pipeline code may run beside the layer.
class DrawLayerAfterForeignState : public GLTest, public ::testing::WithParamInterface<Disturbance> {
 protected:
  DrawLayerAfterForeignState() { context = GLContextKind::DesktopCompatibility; }
};

TEST_P(DrawLayerAfterForeignState, DrawsTheFrameOfAnUndisturbedRun) {
  ASSERT_FALSE(window->quit) << "no OpenGL window";
  FirstHalf();
  SecondHalf();
  const Frame undisturbed = ReadFrame();

  FirstHalf();
  GetParam().disturb(*window);
  SecondHalf();
  const Frame disturbed = ReadFrame();
  draw::Close();

  int differing = 0;
  for (size_t i = 0; i < undisturbed.size(); i += 4)
    differing += undisturbed[i] != disturbed[i] || undisturbed[i + 1] != disturbed[i + 1] ||
                 undisturbed[i + 2] != disturbed[i + 2];
  EXPECT_EQ(differing, 0) << "pixels that differ from the undisturbed frame";
  // The scene must draw something of each part for the comparison to tell.
  std::set<unsigned> colors;
  for (size_t i = 0; i < undisturbed.size(); i += 4)
    colors.insert(undisturbed[i] << 16 | undisturbed[i + 1] << 8 | undisturbed[i + 2]);
  EXPECT_GE(colors.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Disturbances, DrawLayerAfterForeignState, ::testing::ValuesIn(kDisturbances),
                         [](const ::testing::TestParamInfo<Disturbance>& info) { return info.param.name; });

}  // namespace
