// Many small textured quads, each in its own begin/end as the effects draw
// them, through the fixed pipeline and through the drawing layer, finished
// with glFinish: what the layer's batching saves (or costs) per frame on
// the renderer at hand. Run it under xvfb-run for Mesa's software one.
// The first argument is the number of quads; the second 1 when each quad
// is placed by its own matrix (glLoadIdentity, glTranslatef, glRotatef, as
// origami places its pieces), which makes Mesa draw each quad on its own
// while the layer, transforming on the processor, still draws one batch.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"

namespace {

constexpr int kQuadSize = 4;     // pixels across
constexpr int kTextureSize = 8;  // texels across

struct Stage {
  std::unique_ptr<GLWindow> window;
  GLuint fixedTexture = 0;
  draw::TextureId layerTexture = 0;
};

Stage& TheStage() {
  static Stage stage = [] {
    Stage s;
    s.window = OpenTestWindow();
    if (s.window->quit) return s;
    std::vector<unsigned char> texels(kTextureSize * kTextureSize * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 37);
    glGenTextures(1, &s.fixedTexture);
    glBindTexture(GL_TEXTURE_2D, s.fixedTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    draw::Open();
    s.layerTexture = draw::CreateTexture();
    draw::BindTexture(s.layerTexture);
    draw::TextureImage(draw::PixelFormat::Rgba, kTextureSize, kTextureSize, texels.data());
    draw::TextureFilters(draw::TextureFilter::Nearest, draw::TextureFilter::Nearest);
    return s;
  }();
  return stage;
}

// The quad k of a frame of `count`: spread over the picture, its own colour.
struct QuadPlace {
  float x, y, r, g, b;
};

QuadPlace PlaceOf(int k) {
  const int columns = 640 / kQuadSize;
  return {static_cast<float>((k * 7 % columns) * kQuadSize), static_cast<float>((k / columns * 3 % 120) * kQuadSize),
          (k % 5) * 0.2f, (k % 7) / 7.0f, 1};
}

void BM_FixedPipelineQuads(benchmark::State& state) {
  Stage& stage = TheStage();
  if (stage.window->quit) return state.SkipWithError("no OpenGL window: run it under xvfb-run");
  const int count = static_cast<int>(state.range(0));
  const bool ownMatrix = state.range(1) != 0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, stage.fixedTexture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int k = 0; k < count; ++k) {
      const QuadPlace q = PlaceOf(k);
      glColor4f(q.r, q.g, q.b, 0.8f);
      float x = q.x, y = q.y;
      if (ownMatrix) {
        glLoadIdentity();
        glTranslatef(q.x, q.y, 0);
        glRotatef(static_cast<float>(k % 30), 0, 0, 1);
        x = y = 0;
      }
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0), glVertex2f(x, y);
      glTexCoord2f(0, 1), glVertex2f(x, y + kQuadSize);
      glTexCoord2f(1, 1), glVertex2f(x + kQuadSize, y + kQuadSize);
      glTexCoord2f(1, 0), glVertex2f(x + kQuadSize, y);
      glEnd();
    }
    glFinish();
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FixedPipelineQuads)->Args({10000, 0})->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

void BM_LayerQuads(benchmark::State& state) {
  Stage& stage = TheStage();
  if (stage.window->quit) return state.SkipWithError("no OpenGL window: run it under xvfb-run");
  const int count = static_cast<int>(state.range(0));
  const bool ownMatrix = state.range(1) != 0;
  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  draw::Ortho(0, 640, 480, 0, -1, 1);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
  draw::Disable(draw::Feature::DepthTest);
  draw::Enable(draw::Feature::Texture2D);
  draw::BindTexture(stage.layerTexture);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  for (auto _ : state) {
    draw::Clear(draw::ClearBuffers::Color);
    for (int k = 0; k < count; ++k) {
      const QuadPlace q = PlaceOf(k);
      draw::Color(q.r, q.g, q.b, 0.8f);
      float x = q.x, y = q.y;
      if (ownMatrix) {
        draw::LoadIdentity();
        draw::Translate(q.x, q.y, 0);
        draw::Rotate(static_cast<float>(k % 30), 0, 0, 1);
        x = y = 0;
      }
      draw::Begin(draw::Primitive::Quads);
      draw::TexCoord(0, 0), draw::Vertex(x, y);
      draw::TexCoord(0, 1), draw::Vertex(x, y + kQuadSize);
      draw::TexCoord(1, 1), draw::Vertex(x + kQuadSize, y + kQuadSize);
      draw::TexCoord(1, 0), draw::Vertex(x + kQuadSize, y);
      draw::End();
    }
    draw::Flush();
    glFinish();
  }
  draw::Disable(draw::Feature::Blend);
  draw::Disable(draw::Feature::Texture2D);
  draw::Flush();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LayerQuads)->Args({10000, 0})->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
