#pragma once
// What the capture tests read back: PNG frames, whole files, a program's
// output.
#include <string>
#include <vector>

#include "support/GLTestWindow.h"

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // top row first
  Rgb At(int x, int y) const;
};

// False when the file is not a readable PNG file.
bool ReadPng(const std::string& path, PngPicture* picture);

bool Exists(const std::string& path);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Runs a shell command and returns its standard output ("" when it failed
// to start); *status gets its exit status when given.
std::string CommandOutput(const std::string& command, int* status = nullptr);
