// JPEG in the web build, which has no libjpeg-turbo: decoded with stb_image
// (platform/JpegDecodeStb.h), written with stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <cstdio>

#include "platform/JpegCodec.h"
#include "platform/JpegDecodeStb.h"

bool DecodeJpeg(const unsigned char* data, size_t size, JpegPicture* out, const char** error) {
  return DecodeJpegWithStb(data, size, out, error);
}

namespace {

void WriteToFile(void* context, void* data, int size) {
  auto* file = static_cast<std::FILE*>(context);
  std::fwrite(data, 1, static_cast<size_t>(size), file);
}

}  // namespace

// stb_image_write keeps the chroma at half resolution both ways at the
// qualities the program writes (90 and below). Four-component files, which
// it cannot write, are refused.
bool WriteJpegFile(const char* path, const unsigned char* pixels, int width, int height, int channels,
                   int quality) {
  if (!path || !pixels || width <= 0 || height == 0) return false;
  if (channels != 1 && channels != 3) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  int rows = height < 0 ? -height : height;
  stbi_flip_vertically_on_write(height < 0 ? 1 : 0);
  bool ok = stbi_write_jpg_to_func(WriteToFile, file, width, rows, channels, pixels, quality) != 0;
  if (std::ferror(file) != 0) ok = false;
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
