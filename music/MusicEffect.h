#pragma once
// "music": plays the demo's music file, started with the timeline and kept
// in step with it from the start offset.
#include "core/Effect.h"

class MusicEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};
