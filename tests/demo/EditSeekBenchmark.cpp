// How long an edit-mode jump takes on the default content, as the program
// does it: its own window (app/EditLoop.h's OpenEditWindow with the
// program's presentation: same scale, same pacing where vsync is refused)
// and its own loop passes. Each jump is one press of Right (5 s on) while
// paused, timed from the key reaching the window to the first frame at the
// new time presented. Twenty-four jumps from 1.5 s over the 130 s timeline,
// after the first load the program makes at its start; reported as the
// median and the maximum (counters median_ms and max_ms), each jump on
// stderr. Run under xvfb-run for Mesa's software renderer, as the demo runs
// on this machine. The content comes from q2content as a release folder
// (the data in the archive), or from the folder Q2_BENCH_CONTENT names.
// tests/demo/edit_jump_latency.sh measures the same in the real program,
// from the key sent by xdotool to the title.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EditLoop.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

constexpr int kJumps = 24;
constexpr int kFirstMs = 1500;

void BM_EditJumpToFirstFrame(benchmark::State& state) {
  // The music plays into a device that takes no time of its own.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TempDir dir;
  const char* content = std::getenv("Q2_BENCH_CONTENT");
  std::string folder = content ? content : dir.path() + "/release";
  if (!content) {
    std::string make = std::string(build_paths::kQ2content) + " --script " + build_paths::kSourceDir +
                       "/content/script.txt release > q2content.log 2>&1";
    if (std::system(make.c_str()) != 0) return state.SkipWithError("q2content failed");
  }
  std::string error;
  if (!ChangeDirectory(folder, &error)) return state.SkipWithError(error.c_str());

  std::unique_ptr<GLWindow> window = OpenWindowRetrying([] { return OpenEditWindow(ProgramPresentation()); });
  if (window->failed || window->quit) return state.SkipWithError("no display");
  std::fprintf(stderr, "%s\n", window->PresentationLine().c_str());
  std::vector<double> times;
  {
    EditLoop loop(*window, kFirstMs, false);
    loop.Session().SetPaused(true);
    for (int i = 0; i < 3; ++i) loop.Pass();
    for (auto _ : state) {
      for (int i = 0; i < kJumps && !window->quit; ++i) {
        int target = loop.Session().Time() + 5000;
        int64_t start = ClockNs();
        window->authoringKeys.push_back(PlatformEventKind::StepForward);
        while (loop.Session().Time() != target && !window->quit) loop.Pass();
        loop.Present();  // the frame at the new time reaches the screen
        times.push_back(static_cast<double>(ClockNs() - start) / 1e6);
        loop.Step();
        std::fprintf(stderr, "jump to %6d ms: %6.1f ms\n", target, times.back());
      }
    }
  }
  window->Shutdown();
  if (times.empty()) return state.SkipWithError("the window closed");
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_EditJumpToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
