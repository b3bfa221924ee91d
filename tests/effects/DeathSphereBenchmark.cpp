// The per-frame work of "death" and "sphere": the processor's share alone
// (blending the outlines and building the jittered band strips; turning the
// 5120 flakes) and, when a display is present (Xvfb), the whole frame at
// 640 × 480 drawn and finished by OpenGL. With Q2_BENCH_FRAMES set to a
// folder, the last frame drawn of each effect is written there as a JPEG.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "OutlineShapes.h"
#include "core/Effect.h"
#include "display/GLWindow.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "effects/death.h"
#include "effects/sphere.h"
#include "platform/JpegCodec.h"
#include "platform/Random.h"
#include "support/TempDir.h"

namespace {

void BM_DeathBands(benchmark::State& state) {
  std::vector<OutlineSample> star = ResampleOutline(StarOutline(5, 1, 0.5f));
  std::vector<OutlineSample> circle = ResampleOutline(CircleOutline(1));
  std::vector<float> outline(2 * kOutlineSamples);
  std::vector<float> strip(2 * kDeathMaxStripVertices);
  for (auto _ : state) {
    Srand(440);
    DeathBlendOutlines(star.data(), circle.data(), 0.3f, outline.data());
    // A full frame: 14 bands, half of them black (sparse).
    for (int j = kDeathMaxBands; j > 0; --j)
      benchmark::DoNotOptimize(DeathBuildBand(outline.data(), 0.5f * j, 0.5f * j - 1, j % 2 != 0, strip.data()));
  }
}
BENCHMARK(BM_DeathBands)->Unit(benchmark::kMicrosecond);

void BM_SphereTurnFlakes(benchmark::State& state) {
  Srand(1);
  std::vector<SphereFlake> flakes;
  for (int k = 0; k < kFlakeCount; ++k) flakes.push_back(MakeFlake());
  std::vector<float> spectrum(kSphereSpectrumSize, 0.0001f);
  std::vector<float> vertices(3 * kFlakeVertices), colors(4 * kFlakeVertices);
  float h = 0;
  for (auto _ : state) {
    TurnFlakes(flakes.data(), kFlakeCount, h, spectrum.data(), vertices.data(), colors.data());
    benchmark::DoNotOptimize(vertices.data());
    h += 0.001f;
  }
}
BENCHMARK(BM_SphereTurnFlakes)->Unit(benchmark::kMicrosecond);

// A window and the effects' data in a temporary folder, made once.
struct Stage {
  TempDir dir;
  std::unique_ptr<GLWindow> window;
  DeathEffect death;
  SphereEffect sphere;
  bool ready = false;

  Stage() {
    window = OpenTestWindow();
    if (window->failed || window->quit) return;
    WriteDeathOutlines(1, true);
    for (int i = 0; i < kDeathCreditCount; ++i)
      WriteTestJpeg(std::string("data/") + kDeathCreditFiles[i], 640, 480, 1, [i](int x, int y, unsigned char* p) {
        // Rows of dark "letters" in a different place for each name.
        bool letter = y > 60 + 120 * i && y < 100 + 120 * i && x > 80 && x < 560 && (x / 12) % 3 != 0;
        p[0] = letter ? 20 : 235;
      });
    WriteTestJpeg("data/pic_quillter.jpg", 640, 480, 1, [](int x, int y, unsigned char* p) {
      int dx = x - 320, dy = y - 240;
      p[0] = (dx * dx + dy * dy < 150 * 150) ? 255 : (x / 40 + y / 40) % 2 ? 120 : 0;
    });
    death.Init();
    sphere.Init();
    death.AddEvent(16000, 18000, 0, nullptr);
    sphere.AddEvent(0, 40000, 0, nullptr);
    death.Load();
    sphere.Load();
    ready = true;
  }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void ClearGrey() {
  draw::ClearColor(0.6f, 0.55f, 0.5f, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
}

// Draws one frame at a fixed time and writes it, when asked to.
void SaveFrame(const char* name, const std::function<void()>& draw) {
  const char* folder = std::getenv("Q2_BENCH_FRAMES");
  if (!folder) return;
  ClearGrey();
  draw();
  std::vector<unsigned char> rows(640 * 480 * 3), flipped(640 * 480 * 3);
  draw::Finish();
  ReadRgbPixels(0, 0, 640, 480, rows.data());
  for (int y = 0; y < 480; ++y)
    std::copy(rows.begin() + (479 - y) * 1920, rows.begin() + (480 - y) * 1920, flipped.begin() + y * 1920);
  WriteJpegFile((std::string(folder) + "/" + name).c_str(), flipped.data(), 640, 480, 3, 90);
}

// Over the credits: 14 zooming bands and three pictures.
void BM_DeathFrame(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ready) {
    state.SkipWithError("no display");
    return;
  }
  int t = 22000;
  for (auto _ : state) {
    ClearGrey();
    stage.death.Render(t, stage.death.events);
    draw::Finish();
    t = t < 26000 ? t + 16 : 22000;
  }
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  SaveFrame("death.jpg", [&] { stage.death.Render(22000, stage.death.events); });
}
BENCHMARK(BM_DeathFrame)->Unit(benchmark::kMillisecond);

void BM_SphereFrame(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ready) {
    state.SkipWithError("no display");
    return;
  }
  int t = 5000;
  for (auto _ : state) {
    ClearGrey();
    stage.sphere.Render(t, stage.sphere.events);
    draw::Finish();
    t = t < 30000 ? t + 16 : 5000;
  }
  SaveFrame("sphere.jpg", [&] { stage.sphere.Render(5000, stage.sphere.events); });
}
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
