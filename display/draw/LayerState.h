#pragma once
// The layer's own state machine: what OpenGL 1.1 keeps and the GPU never
// sees (matrices, current values, light, polygon modes, culling), read by
// vertex processing and primitive assembly. One instance, as GL has one
// context. Internal to display/draw/.
#include <vector>

#include "display/draw/Matrix4.h"
#include "display/draw/Matrices.h"
#include "display/draw/PipelineState.h"
#include "display/draw/Primitives.h"

namespace draw {

struct LightState {
  float ambient[4] = {0, 0, 0, 1};
  float diffuse[4] = {1, 1, 1, 1};
  float specular[4] = {1, 1, 1, 1};
  float eyePosition[4] = {0, 0, 1, 0};  // in eye coordinates
};

struct MaterialState {
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float specular[4] = {0, 0, 0, 1};
  float emission[4] = {0, 0, 0, 1};
  float shininess = 0;
};

struct ClientArrayState {
  bool enabled = false;
  int size = 4;
  int strideBytes = 0;
  const float* data = nullptr;
  const float* Element(int index) const {
    const int stride = strideBytes ? strideBytes : size * static_cast<int>(sizeof(float));
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(data) +
                                          static_cast<long>(index) * stride);
  }
};

// Which PolygonFill a face side uses, indexed by facing.
enum Facing { kFront = 0, kBack = 1 };

struct LayerState {
  // Matrix stacks, indexed by MatrixStack; the back is the current matrix.
  std::vector<Matrix4> stacks[3];
  MatrixStack mode = MatrixStack::ModelView;
  // Caches of products of the tops, rebuilt when a stack changes.
  bool derivedValid = false;
  Matrix4 modelViewProjection;
  Matrix4 normalMatrix;  // the model-view's inverse (used transposed)
  bool textureMatrixIsIdentity = true;

  float color[4] = {1, 1, 1, 1};
  float texCoord[4] = {0, 0, 0, 1};
  float normal[3] = {0, 0, 1};

  bool lighting = false;
  bool light0 = false;
  bool colorMaterial = false;
  bool twoSided = false;
  LightState light;
  float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
  MaterialState material[2];  // front, back

  bool cullEnabled = false;
  Face cullFace = Face::Back;
  Winding frontFace = Winding::CounterClockwise;
  PolygonFill polygonFill[2] = {PolygonFill::Fill, PolygonFill::Fill};
  Shading shading = Shading::Smooth;
  float lineWidth = 1;
  float pointSize = 1;
  int viewport[4] = {0, 0, 0, 0};

  ClientArrayState arrays[4];  // indexed by ClientArray
};

LayerState& State();
// Back to OpenGL's initial values, the viewport kept.
void ResetLayerState();
// The matrix products, brought up to date.
const LayerState& DerivedState();
void MatricesChanged();

}  // namespace draw
