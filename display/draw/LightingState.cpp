// The light and material calls of display/draw/Lighting.h.
#include <cstring>

#include "display/draw/LayerState.h"
#include "display/draw/Lighting.h"

namespace draw {

namespace {

void Copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Changes one side only; SetMaterial picks the sides. Colours are copied, so the caller's array
// may go away after the call.
void SetSide(MaterialState& material, MaterialColor which, const float rgba[4]) {
  switch (which) {
    case MaterialColor::Ambient: Copy4(material.ambient, rgba); break;
    case MaterialColor::Diffuse: Copy4(material.diffuse, rgba); break;
    case MaterialColor::AmbientAndDiffuse:
      Copy4(material.ambient, rgba);
      Copy4(material.diffuse, rgba);
      break;
    case MaterialColor::Specular: Copy4(material.specular, rgba); break;
    case MaterialColor::Emission: Copy4(material.emission, rgba); break;
  }
}

}  // namespace

void SetLightColor(LightColor which, const float rgba[4]) {
  LightState& light = State().light;
  switch (which) {
    case LightColor::Ambient: Copy4(light.ambient, rgba); break;
    case LightColor::Diffuse: Copy4(light.diffuse, rgba); break;
    case LightColor::Specular: Copy4(light.specular, rgba); break;
  }
}

// The position is fixed in eye coordinates here, so later matrix calls do not move the light.
// Under a translation by (0, 0, -5) the point (0, 0, 0, 1) is stored as (0, 0, -5, 1), while a
// direction with w = 0 is not shifted.
void SetLightPosition(const float xyzw[4]) {
  TransformPoint(State().stacks[static_cast<int>(MatrixStack::ModelView)].back(), xyzw, State().light.eyePosition);
}

// Each side is skipped only when the other one alone is named, so FrontAndBack passes both tests
// and sets both materials.
void SetMaterial(Face face, MaterialColor which, const float rgba[4]) {
  if (face != Face::Back) SetSide(State().material[kFront], which, rgba);
  if (face != Face::Front) SetSide(State().material[kBack], which, rgba);
}

// Chooses the sides as SetMaterial does. The value is stored as given, with no range check.
void SetShininess(Face face, float shininess) {
  if (face != Face::Back) State().material[kFront].shininess = shininess;
  if (face != Face::Front) State().material[kBack].shininess = shininess;
}

void SetLightModelAmbient(const float rgba[4]) { Copy4(State().modelAmbient, rgba); }

void SetLightModelTwoSide(bool twoSided) { State().twoSided = twoSided; }

}  // namespace draw
