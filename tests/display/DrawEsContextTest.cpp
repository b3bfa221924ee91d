// The drawing layer on a real OpenGL ES 3.0 context (what WebGL 2 offers),
// made through SDL as a web build's would be: each scene drawn there by the
// layer matches the same scene drawn by the fixed pipeline on the desktop
// context, within the scene's tolerance (DrawScenes.cpp). Mesa's ES context
// draws wide lines and clamps to a texture's border itself; each scene is
// also drawn with only what WebGL 2 has (draw::DrawAsOnWebGL).
#define GL_GLEXT_PROTOTYPES  // the framebuffer functions
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DrawPainters.h"
#include "DrawScenes.h"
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

// Draws the scene with the layer on an OpenGL ES 3.0 context of its own,
// into a framebuffer object of the picture's size. Empty when no such
// context can be made.
Frame DrawOnEsContext(const Scene& scene, bool asOnWebGL, bool* esContext) {
  Frame frame;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return frame;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("q2 es test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (context && SDL_GL_MakeCurrent(window, context) == 0) {
    GLuint buffers[2], framebuffer;
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    glViewport(0, 0, kWidth, kHeight);
    glScissor(0, 0, kWidth, kHeight);
    auto layer = MakeLayerPainter();
    layer->Reset();
    draw::DrawAsOnWebGL(asOnWebGL);
    *esContext = draw::OnEsContext();
    scene(*layer);
    layer->Finish();
    frame = ReadFrame();
    draw::Close();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, buffers);
  }
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_GL_ResetAttributes();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return frame;
}

class DrawLayerOnEsContext : public ::testing::TestWithParam<SceneCase> {};

void ExpectSceneMatchesTheFixedPipeline(const SceneCase& c, bool asOnWebGL) {
  bool esContext = false;
  Frame layer;
  TryRetryingRefusedDisplay([&]() {
    layer = DrawOnEsContext(c.scene, asOnWebGL, &esContext);
    return !layer.empty();
  });
  ASSERT_FALSE(layer.empty()) << "no OpenGL ES 3.0 context: run the tests under Xvfb with Mesa";
  EXPECT_TRUE(esContext);

  PresentationChoice fixedPipeline;
  fixedPipeline.context = GLContextKind::DesktopCompatibility;
  auto window = OpenTestWindow(fixedPipeline);
  ASSERT_FALSE(window->quit) << "no OpenGL window";
  glViewport(0, 0, kWidth, kHeight);
  glScissor(0, 0, kWidth, kHeight);
  auto fixed = MakeFixedPipelinePainter();
  fixed->Reset();
  c.scene(*fixed);
  fixed->Finish();
  Frame expected = ReadFrame();
  window->Shutdown();

  int beyondSlack = 0, largest = 0;
  for (size_t i = 0; i < expected.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(expected[i + k] - layer[i + k]));
    beyondSlack += worst > c.tolerance.slack;
    largest = std::max(largest, worst);
  }
  std::printf("%s on OpenGL ES%s: %d pixels differ by more than %d, largest difference %d\n", c.name.c_str(),
              asOnWebGL ? " as on WebGL" : "", beyondSlack, c.tolerance.slack, largest);
  EXPECT_LE(beyondSlack, c.tolerance.pixels);
}

TEST_P(DrawLayerOnEsContext, MatchesTheFixedPipeline) { ExpectSceneMatchesTheFixedPipeline(GetParam(), false); }

TEST_P(DrawLayerOnEsContext, MatchesTheFixedPipelineAsOnWebGL) {
  ExpectSceneMatchesTheFixedPipeline(GetParam(), true);
}

// A texture clamped on both axes with linear filtering, made before drawing
// as on WebGL began (Mesa's context keeps no copy of it then), draws as one
// made after: the border sampler stands in for the bordered copy.
TEST(DrawLayerOnEsContextModes, TextureMadeBeforeDrawingAsOnWebGLDrawsTheSame) {
  auto scene = [](bool switchAfterUpload) {
    return [switchAfterUpload](Painter& p) {
      p.ClearColor(0.2f, 0.3f, 0.4f, 1);
      p.Clear(draw::ClearBuffers::ColorAndDepth);
      p.MatrixMode(draw::MatrixStack::Projection);
      p.LoadIdentity();
      p.Ortho(0, kWidth, kHeight, 0, -1, 1);
      p.MatrixMode(draw::MatrixStack::ModelView);
      p.LoadIdentity();
      TestTexture texture{draw::PixelFormat::Rgb, 8, 4, {}};
      for (int i = 0; i < 8 * 4 * 3; ++i) texture.texels.push_back(static_cast<unsigned char>(i * 97 % 256));
      p.Enable(draw::Feature::Texture2D);
      p.BindTexture(p.UploadTexture(texture));
      p.TextureFilters(draw::TextureFilter::Linear, draw::TextureFilter::Linear);
      p.TextureWraps(draw::TextureWrap::Clamp, draw::TextureWrap::Clamp);
      if (switchAfterUpload) draw::DrawAsOnWebGL(true);
      p.Color(1, 1, 1, 1);
      p.Begin(draw::Primitive::Quads);
      p.TexCoord(0, 0), p.Vertex(100, 100), p.TexCoord(0, 1), p.Vertex(100, 400);
      p.TexCoord(1, 1), p.Vertex(500, 400), p.TexCoord(1, 0), p.Vertex(500, 100);
      p.End();
    };
  };
  bool esContext = false;
  Frame switched, fromTheStart;
  TryRetryingRefusedDisplay([&]() {
    switched = DrawOnEsContext(scene(true), false, &esContext);
    return !switched.empty();
  });
  ASSERT_FALSE(switched.empty()) << "no OpenGL ES 3.0 context: run the tests under Xvfb with Mesa";
  fromTheStart = DrawOnEsContext(scene(false), true, &esContext);
  ASSERT_EQ(switched.size(), fromTheStart.size());
  int beyondSlack = 0, textured = 0;
  for (size_t i = 0; i < switched.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(switched[i + k] - fromTheStart[i + k]));
    beyondSlack += worst > 2;
    textured += fromTheStart[i] != 51 || fromTheStart[i + 1] != 77;  // not the clear colour
  }
  EXPECT_GT(textured, 300 * 400 / 2) << "the quad was not drawn";
  EXPECT_EQ(beyondSlack, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawLayerOnEsContext, ::testing::ValuesIn(SceneCases()),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

}  // namespace
