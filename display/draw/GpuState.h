#pragma once
// The part of the state the GPU sees at draw time (blending, depth, colour
// mask, scissor, viewport, clear colour, texture). Each change first draws
// what was gathered under the old state (a texture bind only while
// texturing is on, the clear colour never), then reaches OpenGL at once, so that GL's own getters
// report it; each draw and clear sends what differs from what was last
// sent (GpuCache.h), all of it after ForgetGpuState.
// Internal to display/draw/.
#include "display/draw/ShaderPrograms.h"
#include "display/draw/Textures.h"

namespace draw {

// Draws the gathered geometry if there is any: called before every change
// the GPU would see.
void BeforeGpuChange();
// OpenGL's initial values, the viewport and scissor box taken from the context.
void ResetGpuState();
// Sends every part of it that OpenGL lacks, with the neutral fixed-pipeline
// state a desktop context needs for the layer's draws; returns the program the
// draw needs and, for GL_CLAMP, the texture's clamping.
ProgramKind ApplyGpuStateForDraw(BorderClamp& clamp);
void ApplyGpuStateForClear();

// Textures.cpp's part: how the texture is sampled: not at all when it is
// incomplete (GL draws untextured then), for GL_CLAMP with linear filtering
// by a clamp-to-border sampler or by hand, else by the texture's own
// sampling. Binds the sampler to unit 0 when it is used, unbinds it else.
ProgramKind SamplingOf(TextureId texture, BorderClamp& clamp);
// Unbinds the clamp-to-border sampler, for fixed-pipeline code that may follow.
void UseBorderSampler(bool use);
// Draw.cpp's part: whether DrawAsOnWebGL holds.
bool DrawingAsOnWebGL();
// Forgets every texture's record, as the context that held them goes.
void ForgetTextures();

}  // namespace draw
