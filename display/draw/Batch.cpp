#include "display/draw/Batch.h"

#include <cstddef>
#include <vector>

#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"
#include "display/draw/GpuCache.h"
#include "display/draw/GpuState.h"
#include "display/draw/LayerState.h"
#include "display/draw/ShaderPrograms.h"

namespace draw {

namespace {

// Consecutive indices of one primitive kind (and line width).
struct Run {
  GLenum mode;
  float lineWidth;
  size_t first;
  GLsizei count;
};

std::vector<BatchVertex> vertices;
std::vector<BatchIndex> indices;
std::vector<Run> runs;
// What the primitives gathered need of the colour's interpolation: the
// flat programs where some take it from their last corner, the smooth ones
// where some have corners of different colours, either where every one has
// a single colour (the flat programs then, which cost the rasterizer less).
bool needFlat = false;
bool needSmooth = false;
GLuint vertexArray = 0;
GLuint vertexBuffer = 0;
GLuint indexBuffer = 0;
// What the buffer objects hold room for, in bytes. They grow and stay
// grown: storage made anew for each batch is fresh memory for the driver to
// map and clear every time.
size_t vertexCapacity = 0;
size_t indexCapacity = 0;
// The widest line the context rasterizes itself: Mesa's go to 255 pixels,
// WebGL's stop at one.
float widestLine = 1;

// The run that the next indices of this kind join.
Run& RunFor(GLenum mode, float lineWidth) {
  if (runs.empty() || runs.back().mode != mode || runs.back().lineWidth != lineWidth)
    runs.push_back(Run{mode, lineWidth, indices.size(), 0});
  return runs.back();
}

// Writes `bytes` at the start of the buffer bound to `target`, growing it
// (to twice what is asked, so growth is rare) when it has less room.
void Upload(GLenum target, const void* data, size_t bytes, size_t& capacity) {
  if (bytes > capacity) {
    capacity = 2 * bytes;
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void Attribute(GLuint index, GLint size, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<const void*>(offset));
}

// The flat programs where a primitive takes its colour from its last
// corner, the smooth ones where corners differ. Where every primitive has
// one colour both draw the same picture: the flat ones then spare Mesa's
// rasterizer the interpolation, while WebGL's ANGLE emulates the last
// corner's flat convention at a cost, so there the smooth ones draw.
ColorInterpolation Interpolation() {
  if (needFlat) return ColorInterpolation::Flat;
  if (needSmooth || DrawingAsOnWebGL()) return ColorInterpolation::Smooth;
  return ColorInterpolation::Flat;
}

}  // namespace

void ReleaseBatchBindings() {
  SendVertexArray(0);
  SendArrayBuffer(0);
  SendProgram(0);
  UseBorderSampler(false);
}

BatchIndex BatchAddVertex(const BatchVertex& vertex) {
  vertices.push_back(vertex);
  return static_cast<BatchIndex>(vertices.size() - 1);
}

bool SameColor(BatchIndex a, BatchIndex b) {
  const float* x = vertices[a].color;
  const float* y = vertices[b].color;
  return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
}

void BatchPrepareFor(ColorFrom colors) {
  if (colors == ColorFrom::LastCorner ? needSmooth : needFlat) DrawBatch();
}

void BatchTriangle(BatchIndex a, BatchIndex b, BatchIndex c, ColorFrom colors) {
  if (colors == ColorFrom::LastCorner)
    needFlat = true;
  else if (!needSmooth)
    needSmooth = !SameColor(a, b) || !SameColor(a, c);
  RunFor(GL_TRIANGLES, 1).count += 3;
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void BatchLine(BatchIndex a, BatchIndex b, float width, ColorFrom colors) {
  if (colors == ColorFrom::LastCorner)
    needFlat = true;
  else if (!needSmooth)
    needSmooth = !SameColor(a, b);
  RunFor(GL_LINES, width).count += 2;
  indices.push_back(a);
  indices.push_back(b);
}

bool BatchDrawsLineOfWidth(float width) { return width <= 1 || (!DrawingAsOnWebGL() && width <= widestLine); }


bool BatchIsEmpty() { return vertices.empty(); }

bool OpenBatch() {
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &vertexBuffer);
  glGenBuffers(1, &indexBuffer);
  SendVertexArray(vertexArray);
  SendArrayBuffer(vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);  // kept by the vertex array
  GLfloat lineWidths[2] = {1, 1};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidths);
  widestLine = lineWidths[1];
  Attribute(0, 4, offsetof(BatchVertex, clip));
  Attribute(1, 4, offsetof(BatchVertex, color));
  Attribute(2, 3, offsetof(BatchVertex, texCoord));
  return vertexArray && vertexBuffer && indexBuffer;
}

void CloseBatch() {
  vertices.clear();
  indices.clear();
  runs.clear();
  needFlat = needSmooth = false;
  ReleaseBatchBindings();
  if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
  if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
  vertexArray = vertexBuffer = indexBuffer = 0;
  vertexCapacity = indexCapacity = 0;
}

void DrawBatch() {
  if (vertices.empty()) return;
  BorderClamp clamp;
  const ProgramKind program = ApplyGpuStateForDraw(clamp);
  UseProgram(program, Interpolation(), clamp);
  SendVertexArray(vertexArray);
  SendArrayBuffer(vertexBuffer);
  Upload(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * sizeof(BatchVertex), vertexCapacity);
  Upload(GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * sizeof(BatchIndex), indexCapacity);
  for (const Run& run : runs) {
    if (run.mode == GL_LINES) SendLineWidth(run.lineWidth);
    glDrawElements(run.mode, run.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(run.first * sizeof(BatchIndex)));
  }
  vertices.clear();
  indices.clear();
  runs.clear();
  needFlat = needSmooth = false;
}

}  // namespace draw
