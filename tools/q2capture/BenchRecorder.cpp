/*
 * Fills a BenchResults with one BenchFrame per timed frame. The constructor fixes the effect list
 * and the index of each effect in it. After that the calls must come as BeginFrame, then
 * BeforeRender and AfterRender in pairs, then EndFrame, because they share one frame_ and one set
 * of start times.
 */
#include "BenchRecorder.h"

#include "display/draw/Draw.h"
#include "platform/Clock.h"

namespace {
constexpr double kNsPerMs = 1e6;

// Wall-clock ms since startNs on the steady clock.
double MsSince(int64_t startNs) { return static_cast<double>(ClockNs() - startNs) / kNsPerMs; }

// The processor time of all the process's threads so far, in ms.
double CpuMs() { return static_cast<double>(ProcessCpuNs()) / kNsPerMs; }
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
    // Taken before the push_back, so it is the place the entry is about to get.
    index_[effect] = results_->effects.size();
    results_->effects.push_back(entry);
  }
  WatchRenders(this);
}

BenchRecorder::~BenchRecorder() { WatchRenders(nullptr); }

void BenchRecorder::BeginFrame(int64_t t) {
  draw::Finish();
  frame_.t = t;
  // -1 stands for not drawn, which a measured 0 ms could not show.
  frame_.effectMs.assign(results_->effects.size(), -1.0);
  frame_.effectCpuMs.assign(results_->effects.size(), 0.0);
  frameStart_ = ClockNs();
  frameCpuStart_ = CpuMs();
}

void BenchRecorder::EndFrame() {
  draw::Finish();
  frame_.frameMs = MsSince(frameStart_);
  frame_.frameCpuMs = CpuMs() - frameCpuStart_;
  results_->frames.push_back(frame_);
}

void BenchRecorder::BeforeRender(Effect*, EffectEvent*) {
  draw::Finish();
  renderStart_ = ClockNs();
  renderCpuStart_ = CpuMs();
}

void BenchRecorder::AfterRender(Effect* effect, EffectEvent*) {
  draw::Finish();
  double ms = MsSince(renderStart_);
  double cpuMs = CpuMs() - renderCpuStart_;
  auto found = index_.find(effect);
  if (found == index_.end()) return;
  double& slot = frame_.effectMs[found->second];
  // The first call replaces the -1, later ones add: calls of 2 and 3 ms take the slot from -1 to 2
  // to 5.
  slot = (slot < 0 ? 0 : slot) + ms;
  frame_.effectCpuMs[found->second] += cpuMs;
}
