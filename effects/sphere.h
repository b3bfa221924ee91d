#pragma once
// "sphere": the picture kSpherePicture as a mask over the screen in a colour
// cycling through the hues, and the viewer inside a swarm of small dark
// triangles ("flakes") on a sphere, each whirling about its own axis. The
// music spectrum makes single flakes flicker out; while music plays, two
// more copies of the picture in two hues flash at random sideways offsets
// with the music's loudness.
//
// Without its picture (named once on stderr) the effect draws the flakes alone.
#include "core/Effect.h"

constexpr const char* kSpherePicture = "pic_quillter.jpg";
constexpr int kFlakeCount = 5120;
constexpr int kSphereSpectrumSize = 256;
constexpr int kFlakeVertices = 3 * kFlakeCount;

// One triangle on the sphere of radius 5 and the unit axis of its turning.
struct SphereFlake {
  float corner[3][3];
  float axis[3];
};

struct Rgb3 {
  float r, g, b;
};

// Hue in degrees, saturation and value in [0, 1]; saturation 0 gives grey.
Rgb3 HueToColor(float hue, float saturation, float value);

// A new flake from nine Rand() draws per point set, in the drawing order.
SphereFlake MakeFlake();

// The flake alpha for a spectrum value: 0.7 when silent, 0 or below at
// 0.7 / 800 and up.
float FlakeAlpha(float spectrumValue);

// The processor's share of a frame at event progress h: the flakes turned
// into vertices (x, y, z per vertex) and colours (r, g, b, a per vertex),
// the alpha from spectrum[k mod kSphereSpectrumSize]. A flake whose alpha
// is 0 or below would leave every pixel as it is and is left out; returns
// the number of vertices written.
int TurnFlakes(const SphereFlake* flakes, int count, float h, const float* spectrum, float* vertices, float* colors);

// The flakes built by Load (empty before).
const SphereFlake* SphereFlakes();

class SphereEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetSphereState();
