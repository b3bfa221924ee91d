#pragma once
// Times each frame and, through RenderFrame's watcher, each effect's Render
// calls. OpenGL queues its work, so the pipeline is drained (glFinish)
// before and after every measured piece: each effect is charged for the
// drawing it caused, not for what an earlier one left queued. Processor
// time is taken for the whole process, the rasterizer's threads included.
#include <cstdint>
#include <map>

#include "BenchReport.h"
#include "core/Effect.h"

class BenchRecorder : public RenderWatcher {
 public:
  // Takes the registered effects that have events, in registry order, and
  // watches RenderFrame until destroyed.
  BenchRecorder(BenchResults* results);
  ~BenchRecorder() override;
  BenchRecorder(const BenchRecorder&) = delete;
  BenchRecorder& operator=(const BenchRecorder&) = delete;

  void BeginFrame(int64_t t);
  void EndFrame();

  void BeforeRender(Effect* effect, EffectEvent* event) override;
  void AfterRender(Effect* effect, EffectEvent* event) override;

 private:
  BenchResults* results_;
  std::map<const Effect*, size_t> index_;
  BenchFrame frame_;
  int64_t frameStart_ = 0;   // ns on the steady clock
  int64_t renderStart_ = 0;
  double frameCpuStart_ = 0;
  double renderCpuStart_ = 0;
};
