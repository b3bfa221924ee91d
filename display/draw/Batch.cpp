#include "display/draw/Batch.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"
#include "display/draw/GpuState.h"
#include "display/draw/LayerState.h"
#include "display/draw/ShaderPrograms.h"

namespace draw {

namespace {

struct Run {
  GLenum mode;
  GLint first;
  GLsizei count;
};

std::vector<BatchVertex> vertices;
std::vector<Run> runs;
GLuint vertexArray = 0;
GLuint buffer = 0;

void Append(GLenum mode, std::initializer_list<const BatchVertex*> corners) {
  if (runs.empty() || runs.back().mode != mode)
    runs.push_back(Run{mode, static_cast<GLint>(vertices.size()), 0});
  for (const BatchVertex* corner : corners) vertices.push_back(*corner);
  runs.back().count += static_cast<GLsizei>(corners.size());
}

void Attribute(GLuint index, GLint size, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<const void*>(offset));
}

}  // namespace

void BatchTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
  Append(GL_TRIANGLES, {&a, &b, &c});
}

void BatchLine(const BatchVertex& a, const BatchVertex& b) { Append(GL_LINES, {&a, &b}); }

void BatchPoint(const BatchVertex& a) { Append(GL_POINTS, {&a}); }

bool BatchIsEmpty() { return vertices.empty(); }

bool OpenBatch() {
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &buffer);
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  Attribute(0, 4, offsetof(BatchVertex, clip));
  Attribute(1, 4, offsetof(BatchVertex, color));
  Attribute(2, 3, offsetof(BatchVertex, texCoord));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return vertexArray && buffer;
}

void CloseBatch() {
  vertices.clear();
  runs.clear();
  if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  if (buffer) glDeleteBuffers(1, &buffer);
  vertexArray = buffer = 0;
}

void DrawBatch() {
  if (vertices.empty()) return;
  BorderClamp clamp;
  const ProgramKind program = ApplyGpuStateForDraw(clamp);
  UseProgram(program, State().pointSize, clamp);
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex)), vertices.data(),
               GL_STREAM_DRAW);
  for (const Run& run : runs) glDrawArrays(run.mode, run.first, run.count);
  if (!OnEsContext()) {
    // Fixed-pipeline code may follow: its client arrays need these at 0.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
  }
  vertices.clear();
  runs.clear();
}

}  // namespace draw
