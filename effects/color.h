#pragma once
// "color": fills the frame with a colour fading from the previous colour
// event's colour to its own.
#include "core/Effect.h"

struct ColorEvent : EffectEvent {
  float red = 0, green = 0, blue = 0, alpha = 0;
};

class ColorEffect : public Effect {
 public:
  void Init() override;
  float Load() override { return 1.0f; }
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetColorState();
