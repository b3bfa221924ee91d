#pragma once
// OpenGL 1.1's lighting with its one light, GL_LIGHT0, computed per vertex
// as GL does: emission + ambient × the light model's ambient + the light's
// ambient, diffuse (n·L) and specular ((n·h)^shininess, viewer at
// infinity) terms; alpha is the material's diffuse alpha. Normals are
// transformed by the model-view matrix's inverse transpose and not
// normalised again (no GL_NORMALIZE), so a scaled model darkens as in GL.
// Enable Feature::Lighting and Feature::Light0 to use it.
#include "display/draw/PipelineState.h"

namespace draw {

enum class LightColor { Ambient, Diffuse, Specular };
void SetLightColor(LightColor which, const float rgba[4]);
// Transformed by the model-view matrix current at the call, as
// glLightfv(GL_LIGHT0, GL_POSITION): w = 0 a direction, else a point.
void SetLightPosition(const float xyzw[4]);

enum class MaterialColor { Ambient, Diffuse, AmbientAndDiffuse, Specular, Emission };
void SetMaterial(Face face, MaterialColor which, const float rgba[4]);
void SetShininess(Face face, float shininess);

void SetLightModelAmbient(const float rgba[4]);
// Back faces lit with the back material and the reversed normal.
void SetLightModelTwoSide(bool twoSided);

// With Feature::ColorMaterial on, the current colour stands for the
// material's ambient and diffuse colours of both faces (GL's default
// glColorMaterial mode).

}  // namespace draw
