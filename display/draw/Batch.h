#pragma once
// The gathered geometry, in clip coordinates, waiting for one upload and
// as few draw calls as its runs of triangles, lines and points need.
// Internal to display/draw/.
namespace draw {

struct BatchVertex {
  float clip[4];
  float color[4];
  float texCoord[3];  // s, t, q
};

void BatchTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
// A line one pixel wide, drawn by OpenGL's own line rasterization.
void BatchLine(const BatchVertex& a, const BatchVertex& b);
void BatchPoint(const BatchVertex& a);
bool BatchIsEmpty();

// Creates and frees the buffer objects; draws and empties the batch.
bool OpenBatch();
void CloseBatch();
void DrawBatch();

}  // namespace draw
