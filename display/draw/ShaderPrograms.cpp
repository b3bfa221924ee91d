/*
 * Builds a table of GL programs, one for each pairing of colour interpolation and program kind,
 * and makes one of them current for drawing. OpenPrograms fills the table by compiling and linking
 * each pairing from the shared vertex shader and that kind's fragment shader. UseProgram then
 * indexes the table and sends the clamp uniforms that differ from what that program last received.
 * It relies on OpenPrograms having succeeded, and ClosePrograms returns the table to its empty
 * state so that it can be filled again.
 */
#include "display/draw/ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "display/draw/GLES3.h"
#include "display/draw/GpuCache.h"
#include "display/draw/ShaderSources.h"

namespace draw {

namespace {

struct Program {
  GLuint name = 0;
  GLint clampedAxes = -1;
  GLint borderAlpha = -1;
  GLint innerSize = -1;
  // The uniforms' values as last set (a program keeps them), so that each
  // is set again only when it changes; NaN before the first.
  BorderClamp sentClamp = Unset();

  static BorderClamp Unset() {
    const float unset = std::numeric_limits<float>::quiet_NaN();
    BorderClamp clamp;
    clamp.clampedAxes[0] = clamp.clampedAxes[1] = clamp.borderAlpha = unset;
    clamp.innerSize[0] = clamp.innerSize[1] = unset;
    return clamp;
  }
};

bool Differ(const float* a, const float* b, int count) {
  for (int i = 0; i < count; ++i)
    if (!(a[i] == b[i])) return true;  // NaN differs from everything
  return false;
}

Program programs[2][kProgramKindCount];  // by ColorInterpolation, then ProgramKind

// The source with COLOR_INTERPOLATION defined after its #version line,
// which must stay the first.
GLuint Compile(GLenum stage, const char* source, ColorInterpolation interpolation) {
  const char* afterVersion = std::strchr(source, '\n');
  // Without a newline the whole source becomes the first part and the third is empty.
  afterVersion = afterVersion ? afterVersion + 1 : source + std::strlen(source);
  const char* define = interpolation == ColorInterpolation::Flat ? "#define COLOR_INTERPOLATION flat\n"
                                                                 : "#define COLOR_INTERPOLATION smooth\n";
  const char* parts[3] = {source, define, afterVersion};
  // The first part stops just after the first newline, so a source opening with "#version 300
  // es\n" gives a length of 16; -1 tells GL that a part ends at its null character.
  const GLint lengths[3] = {static_cast<GLint>(afterVersion - source), -1, -1};
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 3, parts, lengths);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "drawing layer: a shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool Link(Program& program, const char* fragmentSource, ColorInterpolation interpolation) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, kDrawVertexShader, interpolation);
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, interpolation);
  if (!vertex || !fragment) {
    // One of the two may have compiled; glDeleteShader ignores the 0 of the other.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return false;
  }
  program.name = glCreateProgram();
  glAttachShader(program.name, vertex);
  glAttachShader(program.name, fragment);
  glLinkProgram(program.name);
  // An attached shader is only marked here, and GL frees it once the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program.name, sizeof log, nullptr, log);
    std::fprintf(stderr, "drawing layer: a program does not link: %s\n", log);
    // The name stays in the table entry, so the ClosePrograms call in OpenPrograms deletes the
    // unlinked program.
    return false;
  }
  // A uniform the program doesn't have gives -1, a location glUniform calls silently ignore.
  program.clampedAxes = glGetUniformLocation(program.name, "clampedAxes");
  program.borderAlpha = glGetUniformLocation(program.name, "borderAlpha");
  program.innerSize = glGetUniformLocation(program.name, "innerSize");
  GLint picture = glGetUniformLocation(program.name, "picture");
  if (picture >= 0) {
    // glUniform1i writes to the current program, so this one has to be current first.
    SendProgram(program.name);
    glUniform1i(picture, 0);
  }
  return true;
}

}  // namespace

bool OpenPrograms() {
  // Indexed by ProgramKind's values, so the order here must follow the enum's.
  const char* const fragmentSources[kProgramKindCount] = {
      kDrawColorFragmentShader, kDrawTexturedFragmentShader, kDrawTexturedClampFragmentShader,
      kDrawTexturedBorderedFragmentShader, kDrawTexturedBorderSamplerFragmentShader};
  for (ColorInterpolation interpolation : {ColorInterpolation::Smooth, ColorInterpolation::Flat}) {
    for (int kind = 0; kind < kProgramKindCount; ++kind) {
      if (!Link(programs[static_cast<int>(interpolation)][kind], fragmentSources[kind], interpolation)) {
        ClosePrograms();
        return false;
      }
    }
  }
  return true;
}

void ClosePrograms() {
  SendProgram(0);  // a deleted program stays in use while it is current
  for (auto& byKind : programs) {
    for (Program& program : byKind) {
      if (program.name) glDeleteProgram(program.name);
      // Resetting also puts NaN back in sentClamp, so a program built later gets its uniforms sent
      // afresh.
      program = Program();
    }
  }
}

void UseProgram(ProgramKind kind, ColorInterpolation interpolation, const BorderClamp& clamp) {
  Program& program = programs[static_cast<int>(interpolation)][static_cast<int>(kind)];
  SendProgram(program.name);
  BorderClamp& sent = program.sentClamp;
  // If two draws in a row with this program have an inner size of 64 by 32, only the first sends
  // it.
  if (kind == ProgramKind::TexturedBordered && Differ(clamp.innerSize, sent.innerSize, 2)) {
    glUniform2f(program.innerSize, clamp.innerSize[0], clamp.innerSize[1]);
    std::copy_n(clamp.innerSize, 2, sent.innerSize);
  }
  if (kind != ProgramKind::TexturedClamp) return;
  if (Differ(clamp.clampedAxes, sent.clampedAxes, 2)) {
    glUniform2f(program.clampedAxes, clamp.clampedAxes[0], clamp.clampedAxes[1]);
    std::copy_n(clamp.clampedAxes, 2, sent.clampedAxes);
  }
  if (Differ(&clamp.borderAlpha, &sent.borderAlpha, 1)) {
    glUniform1f(program.borderAlpha, clamp.borderAlpha);
    sent.borderAlpha = clamp.borderAlpha;
  }
}

}  // namespace draw
