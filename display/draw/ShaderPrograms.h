#pragma once
// The layer's programs, built from display/shaders/: colour only, colour
// times texture, and the same for GL_CLAMP with linear filtering.
// Internal to display/draw/.
namespace draw {

enum class ProgramKind { Color, Textured, TexturedClamp };

bool OpenPrograms();
void ClosePrograms();
// What the GL_CLAMP program needs of its texture.
struct BorderClamp {
  float clampedAxes[2] = {0, 0};  // 1 clamped, 0 repeated
  float borderAlpha = 0;          // the border's alpha in the texture's format
};

// Makes the program current and sets, for TexturedClamp, the texture's clamping.
void UseProgram(ProgramKind kind, const BorderClamp& clamp);

}  // namespace draw
