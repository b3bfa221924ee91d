#pragma once
// "shapes": one lit orange solid turning about the diagonal axis, its
// surface generated every frame from eight shape parameters. Two tables of
// fixed timeline times choreograph it to the default music: at each shape
// time it jumps to the next window of the parameter strip, and over each
// morph interval it melts between a blocky form, every vertex pulled onto
// the integer lattice, and its smooth form. The music is not queried.
// Script parameter: the variant (0: left, faster, rising at the end;
// otherwise: right, slower).
#include "core/Effect.h"

// The texture of the solid.
constexpr const char* kShapesPictureName = "bite.jpg";

// The mesh: 48 latitude rows of 48 vertices, vertex i × 48 + j, three
// floats per vertex; quads run on from the end of each row into the next
// and the last row joins the first.
constexpr int kShapeSide = 48;
constexpr int kShapeVertices = kShapeSide * kShapeSide;
constexpr int kShapeWindows = 65;

struct ShapesEvent : EffectEvent {
  int variant = 0;
};

// The morph factor at timeline time t: 0 fully on the lattice, 1 smooth.
float ShapesMorphFactor(int t);
// The parameter window at timeline time t, or previous when t falls in no
// interval of the shape times (on a shape time itself, before the first,
// after the last).
int ShapesWindow(int t, int previous);
// One coordinate pulled towards the lattice point at or above it: at m = 0
// it sits on the lattice, at m = 1 it stays where it is.
float ShapesLatticePull(float c, float m);

// Positions of the whole mesh from the window's parameters and the morph factor.
void GenerateShapeMesh(int window, float morph, float* positions);
// Each vertex's normal: the mean of the unit normals of the six triangles
// around it (not scaled back to unit length).
void BuildShapeNormals(const float* positions, float* normals);

class ShapesEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;
};

// Back to the module state the program starts with (the pictures are
// left to Free): for tests that run many cases in one process.
void ResetShapesState();
