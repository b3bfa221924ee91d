#pragma once
// Turns a triangle list into a scene mesh record: corners that share a
// position become one vertex, triangles without area are dropped, each
// face gets its normal, and its edges are marked to be drawn as strokes
// where the surface has an outline or a fold:
//  - an edge that borders one face only, or more than two;
//  - an edge whose two faces meet at more than the crease angle.
// Where the source says which edges are visible (3D Studio's faces do), an
// edge is drawn when a face around it marks it so, whatever the fold.
// A flat quad's diagonal and a smooth surface's inner edges stay undrawn,
// and a box shows its twelve edges.
#include <array>
#include <vector>

#include "engine/SceneWriter.h"

struct TriangleSoup {
  std::vector<Float3> positions;
  std::vector<std::array<unsigned, 3>> triangles;  // corners index positions
  // Empty, or per triangle whether its edges a→b, b→c, c→a are visible.
  std::vector<std::array<bool, 3>> visible;
};

// Fills mesh's vertices and faces (the rest of the record is left as it is).
// creaseDegrees: the fold above which an edge is drawn.
void BuildMesh(const TriangleSoup& soup, double creaseDegrees, MeshRecord* mesh);
