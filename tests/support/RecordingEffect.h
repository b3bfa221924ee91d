#pragma once
// A test-only effect that records what the driver asks of it.
#include <string>
#include <vector>

#include "core/Effect.h"

struct RenderCall {
  std::string effect;
  int t;
  EffectEvent* event;
};

class RecordingEffect : public Effect {
 public:
  // Every effect appends its Render calls to the shared log.
  RecordingEffect(const char* keyword, std::vector<RenderCall>* log) : keyword_(keyword), log_(log) {}

  void Init() override {
    RegisterEffect(this);
    name = keyword_;
  }
  float Load() override {
    ++loadCalls;
    return loadSteps.empty() ? 1.0f : loadSteps[(loadCalls - 1) % loadSteps.size()];
  }
  void Render(int t, EffectEvent* event) override { log_->push_back({keyword_, t, event}); }
  void Free() override { ++freeCalls; }
  void AddEvent(int start, int duration, int layer, char* params) override {
    AppendEvent<EffectEvent>(start, duration, layer, params);
  }

  std::vector<float> loadSteps;  // the progress values Load returns in turn
  int loadCalls = 0;
  int freeCalls = 0;

 private:
  const char* keyword_;
  std::vector<RenderCall>* log_;
};
