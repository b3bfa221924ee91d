#pragma once
// The layer's programs, built from display/shaders/: colour only, colour
// times texture, and the same for GL_CLAMP with linear filtering: when both
// axes clamp, by a clamp-to-border sampler where the context has one, else
// from a copy inside a border ring; when one does, filtered by hand.
// Each comes twice: with the colour interpolated across a primitive, and
// with it taken from one corner (a flat varying), which spares the
// rasterizer the interpolation and gives the same pixels where the corners
// agree (flat shading always, and most two-dimensional drawing).
// Internal to display/draw/.
namespace draw {

enum class ProgramKind { Color, Textured, TexturedClamp, TexturedBordered, TexturedBorderSampler };
constexpr int kProgramKindCount = 5;

enum class ColorInterpolation { Smooth, Flat };

bool OpenPrograms();
void ClosePrograms();
// What the GL_CLAMP program needs of its texture.
struct BorderClamp {
  float clampedAxes[2] = {0, 0};  // 1 clamped, 0 repeated
  float borderAlpha = 0;          // the border's alpha in the texture's format
  float innerSize[2] = {0, 0};    // TexturedBordered: the picture's size inside the ring
};

// Makes the program current and sets, for the GL_CLAMP programs, the texture's clamping.
void UseProgram(ProgramKind kind, ColorInterpolation interpolation, const BorderClamp& clamp);

}  // namespace draw
