#include "display/draw/PrimitiveAssembly.h"

#include <cmath>
#include <vector>

#include "display/draw/Batch.h"
#include "display/draw/AliasedShapes.h"

namespace draw {

namespace {

// A triangle of a polygon: its corners, the vertex whose colour flat
// shading takes, and which of its edges a->b, b->c, c->a are the
// polygon's own (the others are diagonals the split added).
struct Triangle {
  int a, b, c;
  int provoking;
  bool edges[3];
};

// Batch vertices already made for this primitive's vertices, so the
// triangles of a quad, strip, fan or mesh share their corners: one slot per
// vertex (or element) and facing side, valid for the vertex it was
// coloured from (its own, or under flat shading a provoking one).
struct CornerSlot {
  int provoking = -1;
  BatchIndex index = 0;
};

std::vector<CornerSlot> slots;

struct Assembler {
  const LayerState& state;
  const ProcessedVertex* v;
  // Whether a triangle's facing changes anything: culling, two-sided
  // lighting or a polygon mode that differs by side. Else it is not worked out.
  bool facingMatters;
  // Under flat shading: a primitive whose provoking vertex comes last keeps
  // each corner's own colour, read from the last corner alone (ColorFrom::
  // LastCorner), so neighbours share their corners as in smooth shading.
  bool lastCornerColors;
  // The slot of each vertex: vertices with the same key are the same
  // (DrawElements' repeated elements); null when each is its own.
  const int* keys;

  bool Flat() const { return state.shading == Shading::Flat; }

  BatchIndex Shared(int index, int provoking, Facing side) const {
    return WithColorOf(index, Flat() ? provoking : index, side);
  }

  BatchIndex WithColorOf(int index, int colorFrom, Facing side) const {
    CornerSlot& slot = slots[2 * static_cast<size_t>(keys ? keys[index] : index) + side];
    const int colorKey = keys ? keys[colorFrom] : colorFrom;
    if (slot.provoking != colorKey) {
      slot.provoking = colorKey;
      slot.index = BatchAddVertex(Corner(index, colorFrom, side));
    }
    return slot.index;
  }

  BatchVertex Corner(int index, int colorFrom, Facing side) const {
    BatchVertex out;
    const ProcessedVertex& p = v[index];
    for (int i = 0; i < 4; ++i) out.clip[i] = p.clip[i];
    for (int i = 0; i < 4; ++i) out.color[i] = v[colorFrom].color[side][i];
    for (int i = 0; i < 3; ++i) out.texCoord[i] = p.texCoord[i];
    return out;
  }

  void Segment(int from, int to, int provoking, Facing side) const {
    // Non-antialiased widths count in whole pixels.
    const float width = std::fmax(1.0f, std::round(state.lineWidth));
    if (BatchDrawsLineOfWidth(width)) {
      if (lastCornerColors && to == provoking)
        BatchLine(WithColorOf(from, from, side), WithColorOf(to, to, side), width, ColorFrom::LastCorner);
      else
        BatchLine(Shared(from, provoking, side), Shared(to, provoking, side), width);
      return;
    }
    BatchWideLine(Corner(from, Flat() ? provoking : from, side), Corner(to, Flat() ? provoking : to, side), width,
                  state.viewport);
  }

  // The facing from the sign of the clip coordinates' determinant, which
  // is the window-space winding for the part in front of the eye.
  Facing FacingOf(const Triangle& t) const {
    const float* p = v[t.a].clip;
    const float* q = v[t.b].clip;
    const float* r = v[t.c].clip;
    const float det = p[0] * (q[1] * r[3] - r[1] * q[3]) - p[1] * (q[0] * r[3] - r[0] * q[3]) +
                      p[3] * (q[0] * r[1] - r[0] * q[1]);
    const bool counterClockwise = det > 0;
    return counterClockwise == (state.frontFace == Winding::CounterClockwise) ? kFront : kBack;
  }

  bool Culled(Facing facing) const {
    if (!state.cullEnabled) return false;
    return state.cullFace == Face::FrontAndBack || (state.cullFace == Face::Front) == (facing == kFront);
  }

  void Emit(const Triangle& t) const {
    const Facing facing = facingMatters ? FacingOf(t) : kFront;
    if (Culled(facing)) return;
    const Facing side = state.twoSided ? facing : kFront;
    if (state.polygonFill[facing] == PolygonFill::Fill) {
      if (lastCornerColors && t.c == t.provoking)
        BatchTriangle(WithColorOf(t.a, t.a, side), WithColorOf(t.b, t.b, side), WithColorOf(t.c, t.c, side),
                      ColorFrom::LastCorner);
      else
        BatchTriangle(Shared(t.a, t.provoking, side), Shared(t.b, t.provoking, side),
                      Shared(t.c, t.provoking, side));
      return;
    }
    const int corners[3] = {t.a, t.b, t.c};
    for (int e = 0; e < 3; ++e)
      if (t.edges[e]) Segment(corners[e], corners[(e + 1) % 3], t.provoking, side);
  }

  // The quad a, b, c, d (in its edges' order) as Mesa fills it: two
  // triangles sharing the diagonal a-c.
  void Quad(int a, int b, int c, int d, int provoking) const {
    Emit(Triangle{a, b, c, provoking, {true, true, false}});
    Emit(Triangle{a, c, d, provoking, {false, true, true}});
  }
  // The same quad split along b-d.
  void QuadAcrossSecondToFourth(int a, int b, int c, int d, int provoking) const {
    Emit(Triangle{a, b, d, provoking, {true, false, true}});
    Emit(Triangle{b, c, d, provoking, {true, true, false}});
  }
};

}  // namespace

void AssemblePrimitive(const LayerState& state, Primitive primitive, const ProcessedVertex* vertices, int count,
                       QuadDiagonal quadDiagonal, const int* keys, int keyCount) {
  slots.assign(2 * static_cast<size_t>(keys ? keyCount : count), CornerSlot());
  const bool facingMatters =
      state.cullEnabled || state.twoSided || state.polygonFill[kFront] != state.polygonFill[kBack];
  const bool flat = state.shading == Shading::Flat;
  // Flat primitives are of one colour or read their last corner's: the flat
  // programs draw both. Smooth ones may need interpolation.
  BatchPrepareFor(flat ? ColorFrom::LastCorner : ColorFrom::Corners);
  const Assembler assembler{state, vertices, facingMatters, flat, keys};
  switch (primitive) {
    case Primitive::Points:
      for (int i = 0; i < count; ++i)
        BatchSquarePoint(assembler.Corner(i, i, kFront), std::fmax(1.0f, std::round(state.pointSize)), state.viewport);
      break;
    case Primitive::Lines:
      for (int i = 0; i + 1 < count; i += 2) assembler.Segment(i, i + 1, i + 1, kFront);
      break;
    case Primitive::LineStrip:
      for (int i = 0; i + 1 < count; ++i) assembler.Segment(i, i + 1, i + 1, kFront);
      break;
    case Primitive::LineLoop:
      if (count < 2) break;
      for (int i = 0; i + 1 < count; ++i) assembler.Segment(i, i + 1, i + 1, kFront);
      assembler.Segment(count - 1, 0, 0, kFront);
      break;
    case Primitive::Triangles:
      for (int i = 0; i + 2 < count; i += 3) assembler.Emit(Triangle{i, i + 1, i + 2, i + 2, {true, true, true}});
      break;
    case Primitive::TriangleStrip:
      for (int i = 0; i + 2 < count; ++i) {
        if (i % 2 == 0)
          assembler.Emit(Triangle{i, i + 1, i + 2, i + 2, {true, true, true}});
        else
          assembler.Emit(Triangle{i + 1, i, i + 2, i + 2, {true, true, true}});
      }
      break;
    case Primitive::TriangleFan:
      for (int i = 1; i + 1 < count; ++i) assembler.Emit(Triangle{0, i, i + 1, i + 1, {true, true, true}});
      break;
    case Primitive::Quads:
      for (int i = 0; i + 3 < count; i += 4) {
        if (quadDiagonal == QuadDiagonal::SecondToFourth)
          assembler.QuadAcrossSecondToFourth(i, i + 1, i + 2, i + 3, i + 3);
        else
          assembler.Quad(i, i + 1, i + 2, i + 3, i + 3);
      }
      break;
    case Primitive::QuadStrip:
      for (int i = 0; i + 3 < count; i += 2) assembler.Quad(i, i + 1, i + 3, i + 2, i + 3);
      break;
    case Primitive::Polygon:
      // A fan from the first vertex, which is the polygon's provoking vertex.
      for (int i = 1; i + 1 < count; ++i)
        assembler.Emit(Triangle{0, i, i + 1, 0, {i == 1, true, i + 2 == count}});
      break;
  }
}

}  // namespace draw
