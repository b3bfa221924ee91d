#pragma once
// Small JPEG and in-memory pictures made by the tests themselves.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/JpegCodec.h"
#include "resources/Image.h"

// fill(x, y, pixel) writes the channels of one pixel.
using PixelFill = std::function<void(int x, int y, unsigned char* pixel)>;

inline std::vector<unsigned char> MakePixels(int width, int height, int channels, const PixelFill& fill) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) fill(x, y, &pixels[(static_cast<size_t>(y) * width + x) * channels]);
  return pixels;
}

// Writes a JPEG (1 channel grey, 3 colour, 4 four-component) at the path
// relative to the current directory, creating its folders.
inline bool WriteTestJpeg(const std::string& path, int width, int height, int channels, const PixelFill& fill) {
  std::filesystem::path full(path);
  if (full.has_parent_path()) std::filesystem::create_directories(full.parent_path());
  std::vector<unsigned char> pixels = MakePixels(width, height, channels, fill);
  return WriteJpegFile(path.c_str(), pixels.data(), width, height, channels, 100);
}

inline PixelFill SolidRgb(unsigned char r, unsigned char g, unsigned char b) {
  return [=](int, int, unsigned char* p) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
}

inline PixelFill SolidGrey(unsigned char value) {
  return [=](int, int, unsigned char* p) { p[0] = value; };
}

// A picture made in memory with exact pixels; one reference, owned pixels.
inline Image* MakeImage(int width, int height, int channels, const PixelFill& fill) {
  Image* image = CreateImage(width, height, static_cast<signed char>(channels), true);
  std::vector<unsigned char> pixels = MakePixels(width, height, channels, fill);
  std::copy(pixels.begin(), pixels.end(), image->Pixels());
  return image;
}

// Reads a whole file; empty when missing.
inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    unsigned char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  return bytes;
}
