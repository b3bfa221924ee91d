#pragma once
// The gathered geometry, in clip coordinates, waiting for one upload and
// as few draw calls as its runs of triangles and lines need.
// Vertices are added once and drawn by index, so the corners two
// triangles share (a quad's diagonal) are uploaded and shaded once.
// Internal to display/draw/.
namespace draw {

struct BatchVertex {
  float clip[4];
  float color[4];
  float texCoord[3];  // s, t, q
};

using BatchIndex = unsigned;

BatchIndex BatchAddVertex(const BatchVertex& vertex);
// Where a primitive's colour is to be read: interpolated between its
// corners (the same everywhere when they agree), or from its last corner
// alone (GL's flat shading with the provoking vertex last, each corner
// keeping its own colour so that primitives can share it).
enum class ColorFrom { Corners, LastCorner };
// Draws what is gathered first when it was gathered for the other kind of
// colour: call before adding a primitive's vertices.
void BatchPrepareFor(ColorFrom colors);
void BatchTriangle(BatchIndex a, BatchIndex b, BatchIndex c, ColorFrom colors = ColorFrom::Corners);
// A line drawn by OpenGL's own line rasterization, `width` whole pixels
// wide: one pixel, or more where BatchDrawsLineOfWidth says the context
// rasterizes that width itself (wider lines are BatchWideLine's geometry).
void BatchLine(BatchIndex a, BatchIndex b, float width = 1, ColorFrom colors = ColorFrom::Corners);
bool BatchDrawsLineOfWidth(float width);
bool BatchIsEmpty();

// Creates and frees the buffer objects; draws and empties the batch.
bool OpenBatch();
void CloseBatch();
void DrawBatch();
// Binds no program, vertex array, array buffer or sampler, as
// fixed-pipeline code on a desktop context needs.
void ReleaseBatchBindings();

}  // namespace draw
