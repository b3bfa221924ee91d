#pragma once
// Lossless frames: RGB pictures written as PNG files with libpng.

// Writes width × height RGB pixels, rows stored bottom row first (as OpenGL
// reads them back), as an 8-bit RGB PNG file, top row first. The file holds
// nothing but the pixels, so the same pixels always give the same bytes.
// False (said on stderr, naming the file) when it cannot be written.
bool WritePngFile(const char* path, const unsigned char* bottomUpRows, int width, int height);
