#pragma once
// "origami": unfolds a picture (or folds it back) in steps. The picture is
// cut into five horizontal bands of five cells; each band is turned by a
// small random angle about the point (320, band centre) and pulled toward
// the screen's horizontal midline. With each step the pull weakens and the
// tilts shrink; the steps done follow an ease-out curve over the event.
// The picture's pixel coordinates are screen coordinates.
//
// Parameters: picture, mask (a name that cannot be loaded means opaque),
// step count N, reverse flag (non-zero folds instead of unfolding).
// Before the first step (and after the last one when folding back) the most
// folded state is shown; a step count below 2 shows the picture flat.
#include "core/Effect.h"
#include "core/EventLoader.h"

class Image;

constexpr int kOrigamiBands = 5;    // rows of the grid
constexpr int kOrigamiColumns = 5;

struct OrigamiEvent : EffectEvent {
  const char* pictureName = nullptr;  // tokens of the script text
  const char* maskName = nullptr;
  Image* picture = nullptr;  // owned references; null until Load
  Image* mask = nullptr;
  bool reverse = false;
  int steps = 0;  // N
  bool missingReported = false;
};

// The fold shown at one moment: the step reached, how far the pieces are
// pulled back from the midline (0: all on it, 1: in place), how much of
// each band's random tilt is applied, and the seed of the tilts.
struct OrigamiFold {
  int step;
  float squeeze;
  float tilt;
  unsigned seed;
};
OrigamiFold OrigamiFoldAt(float p, int steps, bool reverse);

// One cell's share of one texture tile, ready to draw in its band's frame.
struct OrigamiPiece {
  int tile;
  int x0, y0, x1, y1;  // corners in the band's turned frame
  float s0, t0, s1, t1;
};

constexpr int kOrigamiMaxPieces = 4096;

// Fills pieces with the pieces of one band (row) for the fold's squeeze,
// at most capacity of them; returns how many.
int OrigamiBandPieces(const Image* picture, int band, float squeeze, OrigamiPiece* pieces, int capacity);

class OrigamiEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;

 private:
  EventLoader loader;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetOrigamiState();
