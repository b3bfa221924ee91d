/*
 * Turns one input vertex into clip coordinates, an (s, t, q) texture coordinate and a front and a
 * back colour, taking matrices, materials and the light from a LayerState it does not change.
 * ProcessVertex does the transforms and, with lighting on, hands the eye-space position and normal
 * to LightVertex, once per lit side. Nothing is kept between calls.
 */
#include "display/draw/VertexProcessing.h"

#include <algorithm>
#include <cmath>

namespace draw {

namespace {

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalize3(float v[3]) {
  float length = std::sqrt(Dot3(v, v));
  // A zero vector stays zero instead of being divided by 0; its dot products are then 0, so no
  // diffuse or specular light results.
  if (length == 0) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// One side's lit colour (GL 1.1, one light, viewer at infinity, no
// attenuation or spot: the defaults the effects keep).
void LightVertex(const LayerState& state, const MaterialState& material, const float* colorAsMaterial,
                 const float eye[4], const float normal[3], float out[4]) {
  const float* ambient = colorAsMaterial ? colorAsMaterial : material.ambient;
  const float* diffuse = colorAsMaterial ? colorAsMaterial : material.diffuse;
  float c[3];
  for (int i = 0; i < 3; ++i) c[i] = material.emission[i] + ambient[i] * state.modelAmbient[i];
  if (state.light0) {
    const LightState& light = state.light;
    float toLight[3];
    // A non-zero w is a position, divided by w before the eye point is subtracted; w = 0 is a
    // direction, used as it stands.
    if (light.eyePosition[3] != 0) {
      for (int i = 0; i < 3; ++i)
        toLight[i] = light.eyePosition[i] / light.eyePosition[3] - (eye[3] != 0 ? eye[i] / eye[3] : eye[i]);
    } else {
      for (int i = 0; i < 3; ++i) toLight[i] = light.eyePosition[i];
    }
    Normalize3(toLight);
    for (int i = 0; i < 3; ++i) c[i] += ambient[i] * light.ambient[i];
    const float diffuseFactor = Dot3(normal, toLight);
    if (diffuseFactor > 0) {
      // The viewer lies along (0, 0, 1), so adding 1 to z sums the light and view directions;
      // normalised, that is the half vector.
      float half[3] = {toLight[0], toLight[1], toLight[2] + 1};
      Normalize3(half);
      const float halfFactor = Dot3(normal, half);
      const float specularFactor = halfFactor > 0 ? std::pow(halfFactor, material.shininess) : 0;
      for (int i = 0; i < 3; ++i)
        c[i] += diffuseFactor * diffuse[i] * light.diffuse[i] +
                specularFactor * material.specular[i] * light.specular[i];
    }
  }
  for (int i = 0; i < 3; ++i) out[i] = Clamp01(c[i]);
  // Alpha comes from the diffuse colour alone; ambient, emission and specular alpha do not count.
  out[3] = Clamp01(diffuse[3]);
}

}  // namespace

void ProcessVertex(const LayerState& state, const InputVertex& in, ProcessedVertex& out) {
  TransformPoint(state.modelViewProjection, in.position, out.clip);

  if (state.textureMatrixIsIdentity) {
    out.texCoord[0] = in.texCoord[0];
    out.texCoord[1] = in.texCoord[1];
    // Slot 2 of the output holds q, taken from index 3; r is dropped.
    out.texCoord[2] = in.texCoord[3];
  } else {
    float t[4];
    TransformPoint(state.stacks[static_cast<int>(MatrixStack::Texture)].back(), in.texCoord, t);
    out.texCoord[0] = t[0];
    out.texCoord[1] = t[1];
    out.texCoord[2] = t[3];
  }

  if (!state.lighting) {
    for (int i = 0; i < 4; ++i) out.color[kFront][i] = out.color[kBack][i] = Clamp01(in.color[i]);
    return;
  }
  float eye[4];
  TransformPoint(state.stacks[static_cast<int>(MatrixStack::ModelView)].back(), in.position, eye);
  // The normal times the inverse model-view, as a row vector.
  const float* inverse = state.normalMatrix.m;
  float normal[3];
  // The result is not normalised: under a model-view scale of 2 the normal is half as long and the
  // diffuse term halves.
  for (int i = 0; i < 3; ++i)
    normal[i] = in.normal[0] * inverse[4 * i + 0] + in.normal[1] * inverse[4 * i + 1] + in.normal[2] * inverse[4 * i + 2];
  const float* colorAsMaterial = state.colorMaterial ? in.color : nullptr;
  LightVertex(state, state.material[kFront], colorAsMaterial, eye, normal, out.color[kFront]);
  if (state.twoSided) {
    const float reversed[3] = {-normal[0], -normal[1], -normal[2]};
    LightVertex(state, state.material[kBack], colorAsMaterial, eye, reversed, out.color[kBack]);
  } else {
    for (int i = 0; i < 4; ++i) out.color[kBack][i] = out.color[kFront][i];
  }
}

}  // namespace draw
