#pragma once
// Lines wider than one pixel as two triangles each, the shape OpenGL gives
// a non-antialiased wide line: a parallelogram reaching width / 2 pixels
// either side of the line along the minor axis (vertically for lines more
// across than up), with flat ends. Internal to display/draw/.
#include "display/draw/Batch.h"

namespace draw {

// The segment from a to b, clipped to the near plane first; viewport as
// glViewport's box, which maps clip coordinates to pixels.
void BatchWideLine(const BatchVertex& a, const BatchVertex& b, float width, const int viewport[4]);

}  // namespace draw
