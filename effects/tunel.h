#pragma once
// "tunel": seven bent tubes of lit orange wire-frame side by side over what
// the lower layers drew. They scroll sideways without end, their rings pulse,
// their cross-section morphs between a circle, a four-pointed star and a
// four-lobed figure, random quads are drawn solid (all of them while the
// music is loud), and a fan of additive orange lines turns behind them. All
// of it moves with the event's progress, except the fade-out, which belongs
// to fixed times of the default timeline. Takes no parameters.
#include "core/Effect.h"

// A tube is 25 rows of rings of 25 vertices; the last vertex of a ring
// closes it where the first began. Vertex (row i, ring position n) is at
// index i × kTubeSide + n of a tube's arrays of three floats per vertex.
constexpr int kTubeSegments = 24;
constexpr int kTubeSide = kTubeSegments + 1;
constexpr int kTubeVertices = kTubeSide * kTubeSide;

// The fade-out of the default timeline: the wire lines fade from
// kTunelFadeStart to kTunelFadeEnd; after kTunelFadeEnd solid quads thin out
// and the line fan fades; from kTunelHidden the wire lines are gone.
constexpr int kTunelFadeStart = 125596;
constexpr int kTunelFadeEnd = 127576;
constexpr int kTunelHidden = 129000;

// The angle of (x, y) about the origin in radians, from -pi/2 to 3pi/2;
// 0 for the origin itself.
float TunelPolarAngle(float x, float y);

// The warp that bends a straight tube around the z axis: the distance from
// the origin becomes its square root, the direction stays. Writes x and y.
void TunelWarp(float u, float f, float* x, float* y);

// Fills one tube's positions and (unnormalised) normals: phase of the ring
// pulse, squareness of the cross-section (1 circle, 0 star, -1 lobes) and the
// sideways offset before the warp.
void GenerateTube(float* positions, float* normals, float phase, float squareness, float offset);

// The alpha of the wire lines at timeline time t.
float TunelFadeAlpha(int t);
// The factor by which solid quads thin out after kTunelFadeEnd (1 before).
float TunelFadeMultiplier(int t);
// The alpha of the line fan at timeline time t.
float TunelFanAlpha(int t);

// One quad in this many is drawn solid, at progress h with the fade-out
// multiplier; loud music makes every quad solid.
int TunelFillDivisor(float h, float multiplier, bool loudMusic);
// True when a music channel exists and its level is above 0.6 of full scale.
bool TunelMusicIsLoud();

class TunelEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetTunelState();
