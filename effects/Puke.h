#pragma once
// "Puke": a spray of 200 brown ropes shot from the screen's left side. Each
// rope's head flies on a parabola, the 49 points behind it follow as a chain
// of limited links, and the rope is drawn as a textured ribbon of varying
// width ("puke.jpg", white shaped by its own brightness). A rope whose tail
// leaves the screen at the bottom or the right is shot again. The whole spray
// slides in until 6617 ms and, for an event running past 12254 ms, slides
// out to the left until the event's end. The ropes are module state, built
// by Load and carried from frame to frame.
#include "core/Effect.h"

// The rope texture.
constexpr const char* kPukePictureName = "puke.jpg";

constexpr int kPukeStrandCount = 200;
constexpr int kPukePointCount = 50;

struct PukeStrand {
  float points[kPukePointCount][2];  // x, y; point 0 is the head
  float launchX, launchY;
  float speed;       // the head's horizontal speed
  float gravity;
  float linkLength;  // the largest distance kept between neighbouring points
  float launchTime;  // event progress at which the head's flight starts
};

// Where the whole spray is drawn at timeline time t for an event ending at end.
struct PukeOffset {
  float x, y;
};
PukeOffset PukeSlide(int t, int end);

// The ropes, the ribbon half-width carried from rope to rope and frame to
// frame, and the number of relaunches so far (each seeds the generator).
PukeStrand* PukeStrands();
float PukeHalfWidth();
unsigned PukeRelaunchCount();

// Builds the ropes from the generator's current sequence and resets the
// half-width and the relaunch count.
void PukeLaunchStrands();

// One frame's processor work at event progress p: every rope's chain, head,
// opacity and ribbon vertices (kept for PukeDrawStrands), then its relaunch
// when its tail has left the screen.
void PukeMoveStrands(float p);

// Draws the ribbons computed by the last PukeMoveStrands with the texture
// and blending already set.
void PukeDrawStrands();

class PukeEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetPukeState();
