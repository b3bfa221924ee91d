// How long an edit-mode jump takes on the default content: from the key
// press (EditSession::JumpTo) to the first frame at the new time drawn and
// presented. Twenty jumps spread over the 130 s timeline, after the first
// load the program makes at its start; reported as the median and the
// maximum (counters median_ms and max_ms), each jump on stderr. Run under xvfb-run for Mesa's
// software renderer, as the demo runs on this machine. The content comes
// from q2content as a release folder (the data in the archive), or from
// the folder Q2_BENCH_CONTENT names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/EditSession.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

constexpr int kJumps = 20;
constexpr int kTimelineMs = 130000;

void BM_EditJumpToFirstFrame(benchmark::State& state) {
  // The music plays into a device that takes no time of its own.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TempDir dir;
  const char* content = std::getenv("Q2_BENCH_CONTENT");
  std::string folder = content ? content : dir.path() + "/release";
  if (!content) {
    std::string make = std::string(Q2CONTENT_BIN) + " --script " Q2_SOURCE_DIR "/content/script.txt release > q2content.log 2>&1";
    if (std::system(make.c_str()) != 0) return state.SkipWithError("q2content failed");
  }
  std::string error;
  if (!ChangeDirectory(folder, &error)) return state.SkipWithError(error.c_str());

  FixCalendarTime(kEditCalendarTime);
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  GLWindow window("q2 benchmark", 0, &windowed);
  if (window.failed || window.quit) return state.SkipWithError("no display");
  std::vector<double> times;
  {
    EditSession session(window);
    session.JumpTo(0);  // what the edit mode does at its start
    session.DrawFrame();
    window.PumpFrame();
    for (auto _ : state) {
      for (int i = 0; i < kJumps; ++i) {
        // Forward and back over the whole timeline, never twice in a row at one place.
        int target = (i * 7 % kJumps) * (kTimelineMs / kJumps) + 1500;
        int64_t start = ClockNs();
        session.JumpTo(target);
        session.DrawFrame();
        window.PumpFrame();  // presents the frame
        times.push_back(static_cast<double>(ClockNs() - start) / 1e6);
        std::fprintf(stderr, "jump to %6d ms: %6.1f ms\n", target, times.back());
      }
    }
  }
  window.Shutdown();
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_EditJumpToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
