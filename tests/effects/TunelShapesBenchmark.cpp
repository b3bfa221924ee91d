// The per-frame work of the tunnel and the shapes effects: the processor's
// share alone (tube generation; lattice mesh and normals), and whole frames
// at 640 × 480 on the OpenGL at hand (render + glFinish, nothing presented).
// A frame at 60 Hz leaves 16.7 ms; the goal for each effect is half that.
// The frame benchmarks count the processor time of every thread (Mesa's
// software renderer draws on several), which a busy machine inflates less
// than the wall-clock time.
// With Q2_BENCH_FRAMES naming a folder, the last frame of each frame
// benchmark is written there as a PPM picture to look at.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../music/SoundFiles.h"
#include "core/Effect.h"
#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "display/Screenshot.h"
#include "effects/shapes.h"
#include "effects/tunel.h"
#include "music/AudioLibrary.h"
#include "music/MusicEffect.h"
#include "platform/Clock.h"

namespace {

void BM_TubeGeneration(benchmark::State& state) {
  std::vector<float> positions(3 * kTubeVertices), normals(3 * kTubeVertices);
  float h = 0.3f;
  for (auto _ : state) {
    // One frame's seven tubes.
    for (int tube = 0; tube < 7; ++tube)
      GenerateTube(positions.data(), normals.data(), 100 * h, std::sin(50 * h), -25.0f + 10 * tube);
    benchmark::DoNotOptimize(positions.data());
    h += 0.001f;
  }
}
BENCHMARK(BM_TubeGeneration);

void BM_ShapeMeshAndNormals(benchmark::State& state) {
  std::vector<float> positions(3 * kShapeVertices), normals(3 * kShapeVertices);
  int window = 0;
  int t = 32300;  // melting between two forms
  for (auto _ : state) {
    window = ShapesWindow(t, window);
    GenerateShapeMesh(window, ShapesMorphFactor(t), positions.data());
    BuildShapeNormals(positions.data(), normals.data());
    benchmark::DoNotOptimize(normals.data());
    t = t < 42000 ? t + 17 : 32300;
  }
}
BENCHMARK(BM_ShapeMeshAndNormals);

// A windowed 640 × 480 GL window for the frame benchmarks.
struct FrameWindow {
  FrameWindow() : window(OpenTestWindow()) {}
  ~FrameWindow() {
    window->Shutdown();
    ClearRegistry();
  }
  bool Failed() const { return window->failed || window->quit; }
  static void NameRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer) benchmark::AddCustomContext("gl_renderer", renderer);
  }

  void SaveFrame(const char* name) {
    const char* folder = std::getenv("Q2_BENCH_FRAMES");
    if (!folder) return;
    // Binary PPM: lossless, top row first.
    std::vector<unsigned char> rows(640 * 480 * 3);
    ReadBackFrame(*window, rows.data());
    std::FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6 640 480 255\n");
    for (int y = 479; y >= 0; --y) std::fwrite(&rows[y * 640 * 3], 1, 640 * 3, file);
    std::fclose(file);
  }

  std::unique_ptr<GLWindow> window;
};

void ClearToGrey() {
  draw::ClearColor(0.2f, 0.2f, 0.25f, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
}

// Reference: the cost of a frame that only clears.
void BM_ClearFrame(benchmark::State& state) {
  FrameWindow frame;
  if (frame.Failed()) return state.SkipWithError("no OpenGL window (run under Xvfb)");
  static bool named = false;
  if (!named) FrameWindow::NameRenderer();
  named = true;
  for (auto _ : state) {
    ClearToGrey();
    draw::Finish();
  }
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond);

// Loud music for the rest of the run: the music effect opens its channel
// once per process, so it is made once and never freed.
void StartLoudMusic() {
  static bool started = false;
  if (started) return;
  started = true;
  static ManualMusicClock clock;
  static MusicEffect music;
  static std::string musicLine = "/tmp/q2-bench-loud.wav";
  WriteSound(musicLine, kFloatWav, 44100, 1, 44100, [](long i, int) { return (i / 50) % 2 ? -0.9 : 0.9; });
  music.AddEvent(0, 100000, 0, musicLine.data());
  music.Load();
  music.Render(0, music.events);
  AudioLibrary::SetManualTimeMs(500);
}

// Argument: progress through the event in thousandths; the second argument,
// when 1, plays loud music so that every quad is solid.
void BM_TunelFrame(benchmark::State& state) {
  const bool loud = state.range(1) == 1;
  if (loud) StartLoudMusic();
  FrameWindow frame;
  if (frame.Failed()) return state.SkipWithError("no OpenGL window (run under Xvfb)");
  if (loud && !TunelMusicIsLoud()) return state.SkipWithError("the music is not loud");
  TunelEffect tunel;
  tunel.Init();
  // 20 s ending after the fade-out of the default timeline.
  tunel.AddEvent(110000, 20000, 0, nullptr);
  tunel.Load();
  const int t = 110000 + static_cast<int>(state.range(0) * 20);
  for (auto _ : state) {
    ClearToGrey();
    tunel.Render(t, tunel.events);
    draw::Finish();
  }
  frame.SaveFrame(("tunel_" + std::to_string(state.range(0)) + (loud ? "_loud" : "")).c_str());
  tunel.Free();
}
BENCHMARK(BM_TunelFrame)
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({825, 0})  // the wire lines fading
    ->Args({900, 0})  // after the fade
    ->Args({500, 1})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Argument: the timeline time; the event runs from 29000 to 89000, variant 1.
void BM_ShapesFrame(benchmark::State& state) {
  FrameWindow frame;
  if (frame.Failed()) return state.SkipWithError("no OpenGL window (run under Xvfb)");
  ShapesEffect shapes;
  shapes.Init();
  std::string line = "1";
  shapes.AddEvent(29000, 60000, 0, line.data());
  shapes.Load();
  const int t = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ClearToGrey();
    shapes.Render(t, shapes.events);
    draw::Finish();
  }
  frame.SaveFrame(("shapes_" + std::to_string(t)).c_str());
  shapes.Free();
}
BENCHMARK(BM_ShapesFrame)->Arg(32300)->Arg(40000)->Arg(70000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
