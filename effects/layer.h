#pragma once
// "layer": an old-film surface over the frame. A stripe picture rolls down
// the screen, jumping and shaking at random; ten thin scratches drift
// sideways; a few dark hair-like strands flicker every 50 ms; coloured grain
// covers everything. All of it is black or dimmed colour blended with alpha
// over what the lower layers drew.
//
// Script: @layer <layer> <start> <end> <stripe index 0|1> <jump chance, per
// mille per frame> <roll speed, screen heights per event>.
//
// Most of the randomness is re-seeded from the timeline time in every frame,
// so the same t gives the same jumps, strands and grain. The scratches, the
// roll offset and the shake carry over from frame to frame and are shared by
// all layer events: two events active together advance them twice a frame.
#include "core/Effect.h"

struct LayerEvent : EffectEvent {
  int stripeIndex = 0;   // which picture of LayerStripeNames rolls; others roll none
  float jumpChance = 0;  // thousandths per frame
  float rollSpeed = 0;   // screen heights per event
};

constexpr int kLayerStripeCount = 2;
// "layer_rayure_phat.jpg" then "layer_rayure_thin.jpg"; the thin one also
// draws the scratches.
extern const char* const LayerStripeNames[kLayerStripeCount];

struct LayerScratch {
  float x = 0;         // pixels
  float life = 0;      // renewed below 0
  float velocity = 0;  // pixels per frame
};
constexpr int kLayerScratchCount = 10;

// Where the rolling stripe lies in one frame.
struct LayerRoll {
  float g = 0;  // vertical roll position in pixels, within [-h, h]
  float x = 0;  // horizontal shake in pixels
  int top = 0;  // top of the first stripe copy, at or above 0
};

constexpr int kLayerMaxStrands = 9;
struct LayerStrand {
  int x = 0, y = 0;    // first pair of vertices: (x, y) and (x + dx, y + dy)
  int dx = 0, dy = 0;
  int points[kLayerMaxStrands][2] = {};  // the next pairs start here; one per strand
};
struct LayerStrands {
  int count = 0;  // also the number of points of each strand
  LayerStrand strand[kLayerMaxStrands];
};

// Texture offset of the grain in one frame, both in [0, 1).
struct LayerGrain {
  float s = 0;
  float u = 0;
};

class LayerEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// The per-frame work of Render without drawing, for tests and benchmarks.
// Each re-seeds the generator as Render does.

// Jump decisions at t: may move the roll offset and renew the shake; the
// shake decays once. stripeHeight must be positive.
LayerRoll AdvanceLayerRoll(int t, float p, float jumpChance, float rollSpeed, int stripeHeight);
// Moves every scratch and renews those that died or left the screen; the
// generator then continues where the scratches' vertical starts are drawn.
void AdvanceLayerScratches(int t);
LayerStrands MakeLayerStrands(int t);
LayerGrain MakeLayerGrain(int t);

float LayerRollOffset();
float LayerShake();
const LayerScratch* LayerScratches();  // kLayerScratchCount records

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetLayerState();
