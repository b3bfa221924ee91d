#pragma once
// "death": a tunnel of nested bands shaped like a circle or a star, morphing
// from a circle through stars of three to eight points and back, wobbling,
// turning and zooming outward; alternate bands are solid black or darken
// what lies beneath. Between two fixed times three credit pictures lie over
// it as black silhouettes, the dark one changing on the music's beats.
//
// Data: the outline files of kDeathOutlineFiles and the pictures of
// kDeathCreditFiles. A file that cannot be read is named once on stderr and
// its part left out: a missing outline gives way to its morph partner, a
// missing picture is not drawn.
#include "core/Effect.h"
#include "effects/Outline.h"

constexpr int kDeathOutlineCount = 13;
extern const char* const kDeathOutlineFiles[kDeathOutlineCount];
constexpr int kDeathCreditCount = 3;
extern const char* const kDeathCreditFiles[kDeathCreditCount];

// Timeline times (ms) the effect is tied to.
constexpr int kDeathCentredTime = 17647;    // the slide-in ends, the credits begin after it
constexpr int kDeathCreditsEndTime = 26366; // the credits end before it
constexpr int kDeathFadeOutTime = 28560;    // the bands start vanishing from the inside

constexpr int kDeathMaxBands = 14;
// A band strip: every outline sample, or one in six for the black bands,
// each an outer and an inner vertex, plus the first pair again.
constexpr int kDeathSparseSamples = 50;
constexpr int kDeathMaxStripVertices = 2 * (kOutlineSamples + 1);

// What carries over from frame to frame and event to event for the whole run.
struct DeathState {
  float zoomOffset = 0;       // c: grows once all bands are out
  int parity = 0;             // makes the newest outer band a darkening one
  float endFactor = 0;        // F, from the first frame past kDeathFadeOutTime
  bool endFactorKnown = false;
  int selected = 0;           // the dark credit picture
};
DeathState& DeathRunState();

// The two outlines blended at morph position p and the weight of the second.
struct DeathMorph {
  int first;
  int second;
  float blend;
};
DeathMorph DeathMorphAt(float p);

// The top band j0 for band count m = 40 h; updates the zoom offset or the parity.
float DeathTopBand(float m, DeathState* state);

// The band index L that bands must exceed to be drawn at time t.
float DeathLowerBound(int t, const EffectEvent& event, DeathState* state);

// Whether the credits are shown at time t.
bool DeathShowsCredits(int t);

// On a beat, moves the selection one picture down or up (one Rand() draw).
void DeathSelectOnBeat(int beatFlag, DeathState* state);

// The sample indices of a black band (kDeathSparseSamples of them).
const int* DeathSparseSampleIndices();

// Blends outline samples: out[i] = (1 - f) a[i] + f b[i], x and y only.
void DeathBlendOutlines(const OutlineSample* a, const OutlineSample* b, float f, float* out);

// Fills one closed band strip at scales s (outer) and s2 (inner) around the
// blended outline (x, y pairs) with fresh jitter from Rand(); returns the
// number of vertices written to vertices (x, y pairs).
int DeathBuildBand(const float* outline, float s, float s2, bool sparse, float* vertices);

class DeathEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetDeathState();
