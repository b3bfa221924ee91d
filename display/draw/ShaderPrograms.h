#pragma once
// The layer's two programs, built from display/shaders/: colour only, and
// colour times texture. Internal to display/draw/.
namespace draw {

enum class ProgramKind { Color, Textured };

bool OpenPrograms();
void ClosePrograms();
// Makes the program current and sets its point size.
void UseProgram(ProgramKind kind, float pointSize);

}  // namespace draw
