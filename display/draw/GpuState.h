#pragma once
// The part of the state the GPU sees at draw time (blending, depth, colour
// mask, scissor, viewport, clear colour, texture, point size). Each change
// first draws what was gathered under the old state, then reaches OpenGL
// at once, so fixed-pipeline code running beside the layer finds it there;
// each draw sets it all again, in case such code changed it meanwhile.
// Internal to display/draw/.
#include "display/draw/Textures.h"

namespace draw {

// Draws the gathered geometry if there is any: called before every change
// the GPU would see.
void BeforeGpuChange();
// OpenGL's initial values, the viewport and scissor box taken from the context.
void ResetGpuState();
// Sets every part of it in OpenGL, with the neutral fixed-pipeline state a
// desktop context needs for the layer's draws; returns whether the draw
// is textured.
bool ApplyGpuStateForDraw();
void ApplyGpuStateForClear();

// Textures.cpp's part: whether the texture can be sampled (GL would
// otherwise draw untextured).
bool TextureIsComplete(TextureId texture);

}  // namespace draw
