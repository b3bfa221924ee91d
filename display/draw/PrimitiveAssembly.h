#pragma once
// Processed vertices into the batch's triangles, lines and points, as
// OpenGL 1.1 assembles them: quads, strips, fans and polygons split into
// triangles the way Mesa's fixed pipeline splits them, faces culled and
// given their polygon mode by their facing, outlines drawn along the
// polygons' own edges only, flat shading from GL's provoking vertex, wide
// points (and wide lines where the context cannot draw them) as geometry.
// Internal to display/draw/.
#include "display/draw/VertexProcessing.h"

namespace draw {

// Which diagonal Mesa splits a quad a, b, c, d along: a-c for immediate
// mode and glDrawArrays, b-d for glDrawElements. It shows wherever a
// quad is not flat or its corners' colours differ.
enum class QuadDiagonal { FirstToThird, SecondToFourth };

// keys, when given, name each vertex's slot (0 .. keyCount - 1): vertices
// with the same key are the same element and share one batch vertex.
void AssemblePrimitive(const LayerState& state, Primitive primitive, const ProcessedVertex* vertices, int count,
                       QuadDiagonal quadDiagonal = QuadDiagonal::FirstToThird, const int* keys = nullptr,
                       int keyCount = 0);

}  // namespace draw
