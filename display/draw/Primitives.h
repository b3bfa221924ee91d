#pragma once
// Immediate mode and vertex arrays, as OpenGL 1.1 has them.
//
// Begin/End gather vertices; Color, TexCoord and Normal set the current
// values, which persist between calls and are taken by each Vertex. Quads,
// strips, fans and polygons become triangles in the order Mesa's fixed
// pipeline fills them; flat shading takes GL's provoking vertex (the last
// of each primitive; the first for polygons).
//
// Vertex arrays: the client-array style (glVertexPointer, glDrawArrays,
// glDrawElements): the pointers are kept and read at each Draw call; only
// tightly packed or strided floats.
namespace draw {

enum class Primitive {
  Points, Lines, LineStrip, LineLoop,
  Triangles, TriangleStrip, TriangleFan,
  Quads, QuadStrip, Polygon
};

void Begin(Primitive primitive);
void End();

void Vertex(float x, float y);
void Vertex(float x, float y, float z);
void Vertex(float x, float y, float z, float w);

void Color(float red, float green, float blue);
void Color(float red, float green, float blue, float alpha);
void TexCoord(float s, float t);
void TexCoord(float s, float t, float r, float q);
void Normal(float x, float y, float z);

// The current colour (glGetFloatv(GL_CURRENT_COLOR)).
void GetCurrentColor(float rgba[4]);

enum class ClientArray { Vertex, Normal, Color, TexCoord };
void EnableArray(ClientArray array);
void DisableArray(ClientArray array);
// size: floats per element (2..4 positions, 3..4 colours, 1..4 texture
// coordinates); stride in bytes, 0 for packed.
void VertexArray(int size, const float* data, int strideBytes = 0);
void NormalArray(const float* data, int strideBytes = 0);
void ColorArray(int size, const float* data, int strideBytes = 0);
void TexCoordArray(int size, const float* data, int strideBytes = 0);

void DrawArrays(Primitive primitive, int first, int count);
void DrawElements(Primitive primitive, int count, const unsigned* indices);

}  // namespace draw
