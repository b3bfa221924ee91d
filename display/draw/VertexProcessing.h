#pragma once
// Per-vertex work of OpenGL 1.1's fixed pipeline: the position to clip
// coordinates, the texture coordinate through the texture matrix, and the
// colour, lit when lighting is on (front and, two-sided, back). Internal
// to display/draw/.
#include "display/draw/LayerState.h"

namespace draw {

// A vertex's attributes as given (Vertex with the current values).
struct InputVertex {
  float position[4];
  float color[4];
  float texCoord[4];
  float normal[3];
};

struct ProcessedVertex {
  float clip[4];
  float color[2][4];  // by Facing; the back one only differs when two-sided
  float texCoord[3];  // s, t, q
};

void ProcessVertex(const LayerState& state, const InputVertex& in, ProcessedVertex& out);

}  // namespace draw
