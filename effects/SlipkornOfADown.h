#pragma once
// "SlipkornOfADown": flashes the fixed picture "pic_ploquill.jpg" as a black
// silhouette, shaped by the picture's own brightness, on random frames
// (about one in five), its opacity fading out over the event along a
// quarter cosine. The decision is seeded by the timeline time: a frame
// flashes when the first draw after seeding with t, modulo 1664, is above
// 1337. The seeding makes the flashes come in bursts of about 100 ms
// roughly every half second.
//
// Script: @SlipkornOfADown <layer> <start> <end>, no parameters.
#include "core/Effect.h"

extern const char* const kSlipkornPictureName;

class SlipkornOfADownEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Whether the frame at t flashes; re-seeds the generator.
bool SlipkornFlashes(int t);
// The flash's opacity at progress p through the event: 1 at 0, about 0.707
// half-way, towards 0 at the end.
float SlipkornOpacity(float p);

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetSlipkornOfADownState();
