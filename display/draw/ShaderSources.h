#pragma once
// The GLSL ES 3.00 texts of display/shaders/, built into the program (the
// build generates their definitions), so a web build draws with the same.
namespace draw {

extern const char* const kDrawVertexShader;
extern const char* const kDrawColorFragmentShader;
extern const char* const kDrawTexturedFragmentShader;
extern const char* const kDrawTexturedClampFragmentShader;
extern const char* const kDrawTexturedBorderedFragmentShader;
extern const char* const kDrawTexturedBorderSamplerFragmentShader;

}  // namespace draw
