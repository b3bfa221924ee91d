// The per-frame work of the Puke, origami and dots effects: first the
// processor's share alone (ropes, bands, flakes), then whole frames rendered
// at 640 × 480 (Render + glFinish) in a real window, which needs a display
// (Xvfb will do). With Q2_SAVE_FRAMES naming a folder, the last frame of each
// is written there as a JPEG to look at.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../resources/TestPictures.h"
#include "display/GLWindow.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "effects/Puke.h"
#include "effects/dots.h"
#include "effects/origami.h"
#include "platform/Random.h"
#include "display/Texture.h"
#include "support/TempDir.h"

namespace {

constexpr int kFrameMs = 16;

// --- Processor work alone -------------------------------------------------

void BM_PukeRopes(benchmark::State& state) {
  Srand(1);
  PukeLaunchStrands();
  int frame = 0;
  for (auto _ : state) {
    PukeMoveStrands(static_cast<float>(frame % 600) / 600);
    ++frame;
  }
}
BENCHMARK(BM_PukeRopes);

void BM_DotsFlakes(benchmark::State& state) {
  Srand(1);
  DotsCreateFlakes();
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -12, 1};
  int frame = 0;
  for (auto _ : state) {
    DotsPlaceFlakes(static_cast<float>(frame % 600) / 600, m);
    benchmark::DoNotOptimize(DotsFlakes()[0].y);
    ++frame;
  }
}
BENCHMARK(BM_DotsFlakes);

void BM_OrigamiBands(benchmark::State& state) {
  // A 640 × 480 picture's tiles, as CreateTextures cuts it, without textures.
  Image* picture = CreateImage(640, 480, 3, false);
  std::vector<TextureTile> tiles;
  for (auto [x, w] : {std::pair{0, 512}, std::pair{512, 128}})
    for (auto [y, h] : {std::pair{0, 256}, std::pair{256, 128}, std::pair{384, 64}, std::pair{448, 32}})
      tiles.push_back(TextureTile{0, x, y, w, h});
  picture->tiles = tiles.data();
  picture->tileCount = static_cast<int>(tiles.size());
  static OrigamiPiece pieces[kOrigamiMaxPieces];
  int frame = 0;
  for (auto _ : state) {
    OrigamiFold fold = OrigamiFoldAt(static_cast<float>(frame % 600) / 600, 5, false);
    for (int band = 0; band < kOrigamiBands; ++band)
      benchmark::DoNotOptimize(OrigamiBandPieces(picture, band, fold.squeeze, pieces, kOrigamiMaxPieces));
    ++frame;
  }
  picture->tiles = nullptr;
  picture->tileCount = 0;
  ReleaseImage(picture);
}
BENCHMARK(BM_OrigamiBands);

// --- Whole frames -----------------------------------------------------------

// The pictures the effects read, made here: a rope whose brightness (its
// alpha) falls off toward both edges, a soft round flake, a colourful page.
void WritePictures() {
  WriteTestJpeg("data/puke.jpg", 64, 64, 1, [](int x, int, unsigned char* p) {
    float across = std::fabs((x + 0.5f) / 32 - 1);
    p[0] = static_cast<unsigned char>(255 * std::sqrt(1 - across));
  });
  WriteTestJpeg("data/neige.jpg", 16, 16, 1, [](int x, int y, unsigned char* p) {
    float d = std::hypot(x - 7.5f, y - 7.5f) / 8;
    p[0] = static_cast<unsigned char>(d < 1 ? 255 * (1 - d * d) : 0);
  });
  WriteTestJpeg("data/page.jpg", 640, 480, 3, [](int x, int y, unsigned char* p) {
    bool check = ((x / 40) + (y / 40)) % 2;
    p[0] = static_cast<unsigned char>(check ? 60 + x / 4 : 230);
    p[1] = static_cast<unsigned char>(check ? 80 + y / 3 : 200);
    p[2] = static_cast<unsigned char>(check ? 200 : 120 + x / 8);
  });
}

// One window and one folder of pictures for the whole run.
struct Stage {
  Stage() {
    WritePictures();
    window = OpenTestWindow();
  }
  TempDir dir;  // the current directory while the stage lives
  std::unique_ptr<GLWindow> window;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void SaveFrame(const char* name) {
  const char* folder = std::getenv("Q2_SAVE_FRAMES");
  if (!folder) return;
  Image* frame = CreateImage(640, -480, 3, true);  // rows bottom-up, as GL reads them
  draw::Finish();
  ReadRgbPixels(0, 0, 640, 480, frame->Pixels());
  SaveJpeg(frame, (std::string(folder) + "/" + name + ".jpg").c_str());
  ReleaseImage(frame);
}

// Plays frames of the effect's first event (added after its Init), from the given time on, one per iteration.
void PlayFrames(benchmark::State& state, Effect& effect, int startTime, const char* name) {
  if (TheStage().window->failed) {
    state.SkipWithError("no OpenGL window: run under Xvfb");
    ClearRegistry();
    return;
  }
  while (effect.Load() < 1.0f) {
  }
  EffectEvent* event = effect.events;
  int t = startTime;
  draw::ClearColor(0, 0, 0, 1);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  for (auto _ : state) {
    effect.Render(t, event);
    draw::Finish();
    t += kFrameMs;
    if (t >= event->End()) t = event->start;
  }
  // The frame to look at: one more on a screen cleared with the clear
  // colour as the effect leaves it.
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  effect.Render(t, event);
  SaveFrame(name);
  effect.Free();
  ClearRegistry();
}

void BM_PukeFrame(benchmark::State& state) {
  PukeEffect puke;
  puke.Init();
  puke.AddEvent(7000, 10000, 0, nullptr);
  PlayFrames(state, puke, 8000, "puke");
}
BENCHMARK(BM_PukeFrame)->Unit(benchmark::kMillisecond);

void BM_OrigamiFrame(benchmark::State& state) {
  OrigamiEffect origami;
  origami.Init();
  char params[] = "page.jpg nomask.jpg 5 0";
  origami.AddEvent(0, 8000, 0, params);
  PlayFrames(state, origami, 2000, "origami");
}
BENCHMARK(BM_OrigamiFrame)->Unit(benchmark::kMillisecond);

void BM_DotsFrame(benchmark::State& state) {
  DotsEffect dots;
  dots.Init();
  dots.AddEvent(0, 20000, 0, nullptr);
  PlayFrames(state, dots, 3000, "dots");
}
BENCHMARK(BM_DotsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
