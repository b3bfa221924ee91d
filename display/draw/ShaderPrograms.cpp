#include "display/draw/ShaderPrograms.h"

#include <cstdio>

#include "display/draw/GLES3.h"
#include "display/draw/ShaderSources.h"

namespace draw {

namespace {

struct Program {
  GLuint name = 0;
  GLint clampedAxes = -1;
  GLint borderAlpha = -1;
  GLint innerSize = -1;
};

Program programs[5];

GLuint Compile(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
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

bool Link(Program& program, const char* fragmentSource) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, kDrawVertexShader);
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vertex || !fragment) {
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return false;
  }
  program.name = glCreateProgram();
  glAttachShader(program.name, vertex);
  glAttachShader(program.name, fragment);
  glLinkProgram(program.name);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program.name, sizeof log, nullptr, log);
    std::fprintf(stderr, "drawing layer: a program does not link: %s\n", log);
    return false;
  }
  program.clampedAxes = glGetUniformLocation(program.name, "clampedAxes");
  program.borderAlpha = glGetUniformLocation(program.name, "borderAlpha");
  program.innerSize = glGetUniformLocation(program.name, "innerSize");
  GLint picture = glGetUniformLocation(program.name, "picture");
  if (picture >= 0) {
    glUseProgram(program.name);
    glUniform1i(picture, 0);
    glUseProgram(0);
  }
  return true;
}

}  // namespace

bool OpenPrograms() {
  const bool ok = Link(programs[static_cast<int>(ProgramKind::Color)], kDrawColorFragmentShader) &&
                  Link(programs[static_cast<int>(ProgramKind::Textured)], kDrawTexturedFragmentShader) &&
                  Link(programs[static_cast<int>(ProgramKind::TexturedClamp)], kDrawTexturedClampFragmentShader) &&
                  Link(programs[static_cast<int>(ProgramKind::TexturedBordered)], kDrawTexturedBorderedFragmentShader) &&
                  Link(programs[static_cast<int>(ProgramKind::TexturedBorderSampler)], kDrawTexturedBorderSamplerFragmentShader);
  if (!ok) ClosePrograms();
  return ok;
}

void ClosePrograms() {
  for (Program& program : programs) {
    if (program.name) glDeleteProgram(program.name);
    program = Program();
  }
}

void UseProgram(ProgramKind kind, const BorderClamp& clamp) {
  const Program& program = programs[static_cast<int>(kind)];
  glUseProgram(program.name);
  if (kind == ProgramKind::TexturedBordered) glUniform2f(program.innerSize, clamp.innerSize[0], clamp.innerSize[1]);
  if (kind != ProgramKind::TexturedClamp) return;
  glUniform2f(program.clampedAxes, clamp.clampedAxes[0], clamp.clampedAxes[1]);
  glUniform1f(program.borderAlpha, clamp.borderAlpha);
}

}  // namespace draw
