#pragma once
// OpenGL's non-antialiased wide lines and points as triangles (WebGL draws
// neither wider than a pixel). A wide line takes the columns (rows, for lines more up than
// across) a one-pixel line would take by GL's diamond-exit rule, each
// filled width pixels high centred on the line; that is a parallelogram
// reaching width / 2 either side along the minor axis, its ends cut across
// the major axis. A point is the size × size square of pixels around its
// position (snapped to a pixel centre for odd sizes, to a pixel corner for
// even ones), drawn when that position is inside the clip volume.
// Internal to display/draw/.
#include "display/draw/Batch.h"

namespace draw {

// The segment from a to b, clipped to the near plane first; viewport as
// glViewport's box, which maps clip coordinates to pixels.
void BatchWideLine(const BatchVertex& a, const BatchVertex& b, float width, const int viewport[4]);
void BatchSquarePoint(const BatchVertex& point, float size, const int viewport[4]);

}  // namespace draw
