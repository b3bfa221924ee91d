// The film effects' cost per frame: first the processor work alone (the
// seeded draws, scratch updates, strands, grain offsets, flash decisions),
// then whole frames drawn at 640 × 480 through the real OpenGL (Mesa's
// software renderer under Xvfb here), each Render followed by glFinish so
// the rasterizer's work is counted. The frame benchmarks need a display;
// without one they are skipped.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../resources/TestPictures.h"
#include "core/Effect.h"
#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "effects/SlipkornOfADown.h"
#include "effects/layer.h"
#include "effects/tremblote.h"
#include "support/TempDir.h"

namespace {

constexpr int kFrameMs = 16;
constexpr int kFlashTime = 450;  // a frame of a flash burst

void BM_LayerFrameWork(benchmark::State& state) {
  int t = 0;
  for (auto _ : state) {
    LayerRoll roll = AdvanceLayerRoll(t, 0.5f, 20, 1, 256);
    AdvanceLayerScratches(t);
    LayerStrands strands = MakeLayerStrands(t);
    LayerGrain grain = MakeLayerGrain(t);
    benchmark::DoNotOptimize(roll);
    benchmark::DoNotOptimize(strands);
    benchmark::DoNotOptimize(grain);
    t += kFrameMs;
  }
}
BENCHMARK(BM_LayerFrameWork);

void BM_TrembloteFrameWork(benchmark::State& state) {
  int t = 0;
  for (auto _ : state) {
    TrembloteOffset offsets[kTrembloteCopies];
    TrembloteOffsets(t, TrembloteAmplitude(), offsets);
    benchmark::DoNotOptimize(offsets);
    t += kFrameMs;
  }
}
BENCHMARK(BM_TrembloteFrameWork);

void BM_SlipkornFrameWork(benchmark::State& state) {
  int t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SlipkornFlashes(t));
    benchmark::DoNotOptimize(SlipkornOpacity(0.3f));
    t += kFrameMs;
  }
}
BENCHMARK(BM_SlipkornFrameWork);

// The data files of the drawn frames: a full-screen picture with a mask,
// and stripe pictures of the sizes an old-film overlay uses.
void WritePictures() {
  auto rings = [](int x, int y, unsigned char* p) { p[0] = p[1] = p[2] = ((x / 16 + y / 16) % 2) ? 255 : 40; };
  WriteTestJpeg("data/layer_rayure_phat.jpg", 640, 256, 3, rings);
  WriteTestJpeg("data/layer_rayure_thin.jpg", 16, 256, 1, [](int x, int, unsigned char* p) { p[0] = x == 8 ? 255 : 0; });
  WriteTestJpeg("data/pic_ploquill.jpg", 640, 480, 3, rings);
  WriteTestJpeg("data/pic_bench.jpg", 640, 480, 3, SolidRgb(230, 200, 90));
  WriteTestJpeg("data/pic_bench_mask.jpg", 640, 480, 1, [](int x, int y, unsigned char* p) {
    p[0] = (x - 320) * (x - 320) + (y - 240) * (y - 240) < 200 * 200 ? 255 : 0;
  });
}

// One window and one loaded event of the effect, for timing its frames.
template <class EffectType>
void DrawFrames(benchmark::State& state, const char* params, int firstTime, int step) {
  TempDir dir;
  WritePictures();
  auto window = OpenTestWindow();
  if (window->failed) {
    state.SkipWithError("no OpenGL window (run under Xvfb)");
    return;
  }
  EffectType effect;
  effect.Init();
  std::string line = params;
  effect.AddEvent(0, 1 << 30, 0, line.data());
  while (effect.Load() < 1.0f) {
  }
  if (const GLubyte* renderer = glGetString(GL_RENDERER)) state.SetLabel(reinterpret_cast<const char*>(renderer));
  int t = firstTime;
  for (auto _ : state) {
    effect.Render(t, effect.events);
    draw::Finish();
    t += step;
  }
  effect.Free();
  window->Shutdown();
  ClearRegistry();
}

void BM_LayerFrame(benchmark::State& state) { DrawFrames<LayerEffect>(state, "0 20 1", 0, kFrameMs); }
BENCHMARK(BM_LayerFrame)->Unit(benchmark::kMillisecond);

void BM_TrembloteFrame(benchmark::State& state) {
  DrawFrames<TrembloteEffect>(state, "pic_bench.jpg pic_bench_mask.jpg", 0, kFrameMs);
}
BENCHMARK(BM_TrembloteFrame)->Unit(benchmark::kMillisecond);

// Always the same flashing frame: the worst case.
void BM_SlipkornFlashFrame(benchmark::State& state) {
  DrawFrames<SlipkornOfADownEffect>(state, "", kFlashTime, 0);
}
BENCHMARK(BM_SlipkornFlashFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
