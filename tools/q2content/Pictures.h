#pragma once
// The default content's pictures, drawn procedurally.
#include <vector>

struct Picture {
  int width = 0, height = 0, channels = 3;
  std::vector<unsigned char> pixels;  // rows top-down, RGB or grey
};

// A 640 × 480 colour plasma; the variant changes palette and pattern.
Picture MakePlasma(int variant);
// A 640 × 480 picture of concentric rings around a point, for zooming into.
Picture MakeRings();
// A turning emblem for the loading screen (square, colour).
Picture MakeLoadingEmblem(int size);
// A block-letter caption on black, colour.
Picture MakeCaption(const char* text, int scale);
// A grey mask: a soft disc, white in the middle fading to black.
Picture MakeSoftDisc(int size);
