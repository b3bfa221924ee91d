// libFuzzer target: a picture and its mask as pic loads them (LoadImage from
// the data folder, then CreateTextures with the mask), over any two files.
// There is no OpenGL context here: the few GL calls of the texture code are
// replaced below by stand-ins that read every texel handed to them, so the
// decoding and the mask combination run for real and an overread shows.
// Input: two bytes of little-endian length of the picture, the picture's
// bytes, the rest the mask's.
#include <GL/gl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resources/Image.h"
#include "resources/Texture.h"

namespace {

unsigned texelSum = 0;
GLuint nextTexture = 1;

void WriteFile(const char* path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace

extern "C" {
void glGenTextures(GLsizei n, GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) textures[i] = nextTexture++;
}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glBindTexture(GLenum, GLuint) {}
void glPixelStorei(GLenum, GLint) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTexImage2D(GLenum, GLint, GLint components, GLsizei width, GLsizei height, GLint, GLenum, GLenum,
                  const void* pixels) {
  const unsigned char* p = static_cast<const unsigned char*>(pixels);
  size_t count = static_cast<size_t>(width) * height * components;
  for (size_t i = 0; i < count; ++i) texelSum += p[i];
}
void glBegin(GLenum) {}
void glEnd() {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glVertex2f(GLfloat, GLfloat) {}
}

// The two files go to data/ under the working folder (the build's fuzz
// folder), where LoadImage looks; the folder stays where libFuzzer keeps its
// corpus, so only one run at a time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mkdir("data", 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t pictureSize = data[0] | static_cast<size_t>(data[1]) << 8;
  if (pictureSize > size - 2) pictureSize = size - 2;
  WriteFile("data/p.jpg", data + 2, pictureSize);
  WriteFile("data/m.jpg", data + 2 + pictureSize, size - 2 - pictureSize);
  Image* picture = LoadImage("p.jpg", false);
  Image* mask = LoadImage("m.jpg", false);
  if (picture)
    CreateTextures(picture, mask);
  else if (mask)
    CreateTextures(mask, kAlphaFromPixels);
  ReleaseImage(picture);
  ReleaseImage(mask);
  return 0;
}
