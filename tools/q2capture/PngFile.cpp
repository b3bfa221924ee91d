/*
 * Writes one RGB picture by giving libpng an array of pointers into the caller's buffer, so no
 * pixels are copied. Errors inside libpng jump back into WritePngFile, which then frees its
 * structures, closes the file and removes what was written.
 */
#include "PngFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Fast zlib effort: the frames are written while the capture waits.
constexpr int kCompressionLevel = 3;

// libpng does not allow an error handler to return, so this jumps to the setjmp in WritePngFile.
void ReportPngError(png_structp png, png_const_charp message) {
  std::fprintf(stderr, "q2capture: PNG: %s\n", message);
  png_longjmp(png, 1);
}

}  // namespace

bool WritePngFile(const char* path, const unsigned char* bottomUpRows, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "q2capture: cannot write \"%s\": %s\n", path, std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportPngError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // Listing the rows backwards flips the picture: at height 480, rows[0] points at stored row 479.
  for (int y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(bottomUpRows + static_cast<size_t>(height - 1 - y) * width * 3);

  volatile bool written = false;  // set between setjmp and a possible longjmp
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_compression_level(png, kCompressionLevel);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here.
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "q2capture: cannot write \"%s\"\n", path);
    std::remove(path);
  }
  return written;
}
