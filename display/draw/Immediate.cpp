// Begin/End, the current values and the vertex arrays of
// display/draw/Primitives.h: vertices gathered, processed and assembled.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "display/draw/LayerState.h"
#include "display/draw/PrimitiveAssembly.h"

namespace draw {

namespace {

// True from Begin to End. Vertex records only while it is set, and DrawArrays and DrawElements do
// nothing while it is.
bool inside = false;
Primitive current = Primitive::Points;
// Kept between calls so that its storage is reused. DrawArrays and the uncached path of
// DrawElements fill it too, which is why neither may run inside Begin/End: they would overwrite
// the vertices gathered so far.
std::vector<InputVertex> gathered;
std::vector<ProcessedVertex> processed;
// DrawElements' vertex cache: each distinct element's processed vertex.
std::vector<int> slotOfElement;
std::vector<ProcessedVertex> distinct;
std::vector<int> slotAt;  // each index's slot, for assembly to share its batch vertex
// Elements this far above the count are not worth a table of slots; they
// are processed once per use instead.
constexpr unsigned kMaxElementsPerIndex = 16;

// The common end of Begin/End, DrawArrays and uncached DrawElements. The matrices, lights and
// materials are read here, once for the whole primitive, whereas colour, texture coordinates and
// normal already lie in each input vertex.
void ProcessAndAssemble(Primitive primitive, const InputVertex* vertices, int count,
                        QuadDiagonal quadDiagonal = QuadDiagonal::FirstToThird) {
  if (count <= 0) return;
  // DerivedState rather than State: a matrix call since the last draw leaves the cached products
  // stale, and this rebuilds them before the first vertex is processed.
  const LayerState& state = DerivedState();
  processed.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) ProcessVertex(state, vertices[i], processed[static_cast<size_t>(i)]);
  AssemblePrimitive(state, primitive, processed.data(), count, quadDiagonal);
}

ClientArrayState& Array(ClientArray array) { return State().arrays[static_cast<int>(array)]; }

// Stores the pointer and copies no vertex data, so the caller's array must stay alive and hold its
// final values when a draw call reads it. A stride of 0 means tightly packed: size 3 then steps 12
// bytes per element.
void SetArray(ClientArray array, int size, const float* data, int strideBytes) {
  ClientArrayState& a = Array(array);
  a.size = size;
  a.data = data;
  a.strideBytes = strideBytes;
}

// Array element `index` with the current values for the arrays turned off,
// as glArrayElement gives it.
void FetchElement(int index, InputVertex& out) {
  const LayerState& state = State();
  const ClientArrayState* arrays = state.arrays;
  const float* p = arrays[static_cast<int>(ClientArray::Vertex)].Element(index);
  const int size = arrays[static_cast<int>(ClientArray::Vertex)].size;
  out.position[0] = p[0];
  out.position[1] = p[1];
  // Components the array lacks take GL's defaults, z = 0 and w = 1: a two-component (5, 7) becomes
  // (5, 7, 0, 1).
  out.position[2] = size > 2 ? p[2] : 0;
  out.position[3] = size > 3 ? p[3] : 1;

  const ClientArrayState& color = arrays[static_cast<int>(ClientArray::Color)];
  // An array that is enabled but has no data counts as turned off, so every element then gets the
  // current colour.
  if (color.enabled && color.data) {
    const float* c = color.Element(index);
    out.color[0] = c[0], out.color[1] = c[1], out.color[2] = c[2];
    out.color[3] = color.size > 3 ? c[3] : 1;
  } else {
    for (int i = 0; i < 4; ++i) out.color[i] = state.color[i];
  }
  const ClientArrayState& tex = arrays[static_cast<int>(ClientArray::TexCoord)];
  if (tex.enabled && tex.data) {
    const float* t = tex.Element(index);
    out.texCoord[0] = t[0];
    out.texCoord[1] = tex.size > 1 ? t[1] : 0;
    out.texCoord[2] = tex.size > 2 ? t[2] : 0;
    out.texCoord[3] = tex.size > 3 ? t[3] : 1;
  } else {
    for (int i = 0; i < 4; ++i) out.texCoord[i] = state.texCoord[i];
  }
  const ClientArrayState& normal = arrays[static_cast<int>(ClientArray::Normal)];
  // Normals have no size to check, since NormalArray always stores 3.
  const float* n = normal.enabled && normal.data ? normal.Element(index) : state.normal;
  for (int i = 0; i < 3; ++i) out.normal[i] = n[i];
}

// Without an enabled position array there is nothing to draw. FetchElement reads positions without
// a check of its own, so both array draws must ask here first.
bool CanDrawArrays() {
  const ClientArrayState& positions = Array(ClientArray::Vertex);
  return !inside && positions.enabled && positions.data;
}

}  // namespace

// Starts gathering. The primitive is only remembered here and nothing is processed before End.
void Begin(Primitive primitive) {
  if (inside) return;  // GL refuses a nested Begin
  inside = true;
  current = primitive;
  gathered.clear();
}

// An End without a Begin is ignored, and a pair with no vertices between draws nothing because
// ProcessAndAssemble returns on a count of 0.
void End() {
  if (!inside) return;
  inside = false;
  ProcessAndAssemble(current, gathered.data(), static_cast<int>(gathered.size()));
}

void Vertex(float x, float y) { Vertex(x, y, 0, 1); }
void Vertex(float x, float y, float z) { Vertex(x, y, z, 1); }

// Copies the current colour, texture coordinates and normal into the vertex, so a later Color or
// Normal affects only the vertices after it. Outside Begin/End the call is dropped.
void Vertex(float x, float y, float z, float w) {
  if (!inside) return;
  const LayerState& state = State();
  InputVertex v{{x, y, z, w},
                {state.color[0], state.color[1], state.color[2], state.color[3]},
                {state.texCoord[0], state.texCoord[1], state.texCoord[2], state.texCoord[3]},
                {state.normal[0], state.normal[1], state.normal[2]}};
  gathered.push_back(v);
}

void Color(float red, float green, float blue) { Color(red, green, blue, 1); }

// Works inside and outside Begin/End. The value stays current until the next call or a state
// reset, and also feeds array draws whose colour array is off.
void Color(float red, float green, float blue, float alpha) {
  float* c = State().color;
  c[0] = red, c[1] = green, c[2] = blue, c[3] = alpha;
}

void TexCoord(float s, float t) { TexCoord(s, t, 0, 1); }

void TexCoord(float s, float t, float r, float q) {
  float* c = State().texCoord;
  c[0] = s, c[1] = t, c[2] = r, c[3] = q;
}

void Normal(float x, float y, float z) {
  float* n = State().normal;
  n[0] = x, n[1] = y, n[2] = z;
}

void GetCurrentColor(float rgba[4]) {
  for (int i = 0; i < 4; ++i) rgba[i] = State().color[i];
}

void EnableArray(ClientArray array) { Array(array).enabled = true; }
void DisableArray(ClientArray array) { Array(array).enabled = false; }
void VertexArray(int size, const float* data, int strideBytes) { SetArray(ClientArray::Vertex, size, data, strideBytes); }
void NormalArray(const float* data, int strideBytes) { SetArray(ClientArray::Normal, 3, data, strideBytes); }
void ColorArray(int size, const float* data, int strideBytes) { SetArray(ClientArray::Color, size, data, strideBytes); }
void TexCoordArray(int size, const float* data, int strideBytes) {
  SetArray(ClientArray::TexCoord, size, data, strideBytes);
}

// Elements first to first + count - 1 are gathered as if each had been given by Vertex, then take
// the same path as End, including its default quad diagonal.
void DrawArrays(Primitive primitive, int first, int count) {
  if (!CanDrawArrays() || first < 0 || count <= 0) return;
  gathered.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) FetchElement(first + i, gathered[static_cast<size_t>(i)]);
  ProcessAndAssemble(primitive, gathered.data(), count);
}

// Draws by index in one of two ways, with the same outcome: sparse indices are fetched and
// processed once per use, dense ones once per distinct element.
void DrawElements(Primitive primitive, int count, const unsigned* indices) {
  if (!CanDrawArrays() || !indices || count <= 0) return;
  const unsigned highest = *std::max_element(indices, indices + count);
  // Dividing avoids the overflow that count × 16 could give. With 6 indices a highest index of 95
  // gives 5 and uses the table, while 96 gives 6 and takes the uncached path.
  if (highest / kMaxElementsPerIndex >= static_cast<unsigned>(count)) {
    gathered.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) FetchElement(static_cast<int>(indices[i]), gathered[static_cast<size_t>(i)]);
    // Both paths of DrawElements must pass the same diagonal, or a quad's split into triangles
    // would depend on how sparse its indices are.
    ProcessAndAssemble(primitive, gathered.data(), count, QuadDiagonal::SecondToFourth);
    return;
  }
  // An element shared by several primitives (a mesh's vertex by its four
  // quads) is fetched, transformed and lit once, as GL's vertex cache does:
  // processing depends on the element alone, so the result is the same.
  const LayerState& state = DerivedState();
  // One entry per possible element, -1 meaning not met yet. Refilled on each call, because slots
  // from an earlier draw refer to vertices that are gone.
  slotOfElement.assign(static_cast<size_t>(highest) + 1, -1);
  distinct.clear();
  processed.resize(static_cast<size_t>(count));
  slotAt.resize(static_cast<size_t>(count));
  InputVertex input;
  for (int i = 0; i < count; ++i) {
    // A reference into the table, so that assigning slot below also records it for later uses of
    // the element. Indices 5, 7, 9, 7 get slots 0, 1, 2, 1 and leave three distinct vertices.
    int& slot = slotOfElement[indices[i]];
    slotAt[static_cast<size_t>(i)] = slot < 0 ? static_cast<int>(distinct.size()) : slot;
    if (slot < 0) {
      // The size must be taken before emplace_back, as it is the position the new vertex will get.
      // The line that fills slotAt relies on the same size.
      slot = static_cast<int>(distinct.size());
      FetchElement(static_cast<int>(indices[i]), input);
      distinct.emplace_back();
      ProcessVertex(state, input, distinct.back());
    }
    // Assembly takes vertices in index order, so shared ones are copied out here. slotAt beside
    // them tells which copies are the same vertex.
    processed[static_cast<size_t>(i)] = distinct[static_cast<size_t>(slot)];
  }
  AssemblePrimitive(state, primitive, processed.data(), count, QuadDiagonal::SecondToFourth, slotAt.data(),
                    static_cast<int>(distinct.size()));
}

}  // namespace draw
