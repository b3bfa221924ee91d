/*
 * Reads back what a capture left behind, as pixels, bytes or command output, and reports failure
 * through return values for the tests to check.
 */
#include "CaptureFiles.h"

#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

Rgb PngPicture::At(int x, int y) const {
  // Rows are packed without padding, 3 bytes a pixel: at width 640, (1, 1) starts at byte 1923. x
  // and y must lie inside the picture.
  const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool ReadPng(const std::string& path, PngPicture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE depends on the format, so the format has to be set first.
  picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  bool read = png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string CommandOutput(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::string();
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int result = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1; if popen failed, *status was left
  // untouched.
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}
