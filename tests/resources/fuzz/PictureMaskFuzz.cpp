// libFuzzer target: a picture and its mask as pic loads them (LoadImage from
// the data folder, then CreateTextures with the mask), over any two files.
// There is no OpenGL context here: the few drawing-layer calls of the texture
// code are replaced below by stand-ins that read every texel handed to them, so the
// decoding and the mask combination run for real and an overread shows.
// Input: two bytes of little-endian length of the picture, the picture's
// bytes, the rest the mask's.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "display/Texture.h"
#include "display/draw/Draw.h"
#include "resources/Image.h"

namespace {

unsigned texelSum = 0;
draw::TextureId nextTexture = 1;

void WriteFile(const char* path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace

namespace draw {
TextureId CreateTexture() { return nextTexture++; }
void DeleteTexture(TextureId) {}
void BindTexture(TextureId) {}
void TextureImage(PixelFormat format, int width, int height, const unsigned char* pixels) {
  const int components = format == PixelFormat::Rgba ? 4 : format == PixelFormat::Rgb ? 3
                         : format == PixelFormat::LuminanceAlpha ? 2 : 1;
  size_t count = static_cast<size_t>(width) * height * components;
  for (size_t i = 0; i < count; ++i) texelSum += pixels[i];
}
void TextureFilters(TextureFilter, TextureFilter) {}
void TextureWraps(TextureWrap, TextureWrap) {}
void Begin(Primitive) {}
void End() {}
void TexCoord(float, float) {}
void Vertex(float, float) {}
}  // namespace draw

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
