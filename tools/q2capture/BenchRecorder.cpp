#include "BenchRecorder.h"

#include <GL/gl.h>
#include <time.h>

namespace {
double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of all the process's threads so far, in ms.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}
}  // namespace

BenchRecorder::BenchRecorder(BenchResults* results) : results_(results) {
  results_->effects.clear();
  results_->frames.clear();
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) {
    if (!effect->events) continue;
    BenchEffect entry;
    entry.name = effect->name ? effect->name : "?";
    for (EffectEvent* event = effect->events; event; event = event->next)
      entry.events.push_back({event->start, event->End(), event->layer});
    index_[effect] = results_->effects.size();
    results_->effects.push_back(entry);
  }
  WatchRenders(this);
}

BenchRecorder::~BenchRecorder() { WatchRenders(nullptr); }

void BenchRecorder::BeginFrame(int64_t t) {
  glFinish();
  frame_.t = t;
  frame_.effectMs.assign(results_->effects.size(), -1.0);
  frame_.effectCpuMs.assign(results_->effects.size(), 0.0);
  frameStart_ = Clock::now();
  frameCpuStart_ = CpuMs();
}

void BenchRecorder::EndFrame() {
  glFinish();
  frame_.frameMs = MsSince(frameStart_);
  frame_.frameCpuMs = CpuMs() - frameCpuStart_;
  results_->frames.push_back(frame_);
}

void BenchRecorder::BeforeRender(Effect*, EffectEvent*) {
  glFinish();
  renderStart_ = Clock::now();
  renderCpuStart_ = CpuMs();
}

void BenchRecorder::AfterRender(Effect* effect, EffectEvent*) {
  glFinish();
  double ms = MsSince(renderStart_);
  double cpuMs = CpuMs() - renderCpuStart_;
  auto found = index_.find(effect);
  if (found == index_.end()) return;
  double& slot = frame_.effectMs[found->second];
  slot = (slot < 0 ? 0 : slot) + ms;
  frame_.effectCpuMs[found->second] += cpuMs;
}
