#pragma once
// "beats": turns beat times from the script into a per-frame beat signal.
#include "core/Effect.h"

constexpr int kMaxBeats = 100;

struct BeatsEvent : EffectEvent {
  int count = 0;
  int times[kMaxBeats] = {};
};

// 1 in a frame in which a beat time was passed, else 0. Read by other
// effects during their Render.
extern int BeatFlag;

class BeatsEffect : public Effect {
 public:
  void Init() override;
  float Load() override { return 1.0f; }
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetBeatsState();
