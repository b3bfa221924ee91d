#pragma once
// "dots": a faint orange wash over the frame, then a field of 888 small dark
// flakes falling and swaying in 3D, drawn as camera-facing squares textured
// with "neige.jpg" (white shaped by its own brightness). The flakes follow
// the event's progress, so the same time shows the same field. Leaves a
// perspective projection, an identity model-view, the depth test off, depth
// writes off and blending on.
#include "core/Effect.h"

// The flake texture.
constexpr const char* kDotsPictureName = "neige.jpg";

constexpr int kDotsFlakeCount = 888;

struct SnowFlake {
  float x, y, z;  // recomputed every frame
  float swayX;
  float speed;
  float swayZ;
};

// The flakes, shared by every dots event.
SnowFlake* DotsFlakes();

// Creates the flakes from the generator's current sequence.
void DotsCreateFlakes();

// One frame's processor work: every flake's place at event progress p and
// its square in eye space, given the model-view matrix m (column-major).
void DotsPlaceFlakes(float p, const float m[16]);

class DotsEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetDotsState();
