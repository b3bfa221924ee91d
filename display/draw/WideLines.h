#pragma once
// Lines wider than one pixel as two triangles each, the shape OpenGL gives
// a non-antialiased wide line: the columns (rows, for lines more up than
// across) a one-pixel line would take by GL's diamond-exit rule, each
// filled width pixels high centred on the line; that is a parallelogram
// reaching width / 2 either side along the minor axis, its ends cut across
// the major axis. Internal to display/draw/.
#include "display/draw/Batch.h"

namespace draw {

// The segment from a to b, clipped to the near plane first; viewport as
// glViewport's box, which maps clip coordinates to pixels.
void BatchWideLine(const BatchVertex& a, const BatchVertex& b, float width, const int viewport[4]);

}  // namespace draw
