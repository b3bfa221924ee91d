#pragma once
// JPEG decoding over stb_image, for the web build, which has no
// libjpeg-turbo. DecodeJpegWithStb keeps DecodeJpeg's contract
// (platform/JpegCodec.h) and gives the same JpegPicture: grey as 1 channel,
// colour as 3 (red, green, blue), malloc'ed rows top-down, false with
// nothing allocated and *error set when the data cannot be decoded, the
// same size limit. The pixels differ a little, as stb_image has its own
// IDCT and chroma upsampling (tests/resources/JpegDecodeStbTest.cpp states
// by how much).
//
// It has its own name so that the native build compiles and tests it beside
// libjpeg-turbo's decoder; the program keeps DecodeJpeg. The web build,
// which cannot compile JpegCodec.cpp, defines DecodeJpeg as a call of this.
//
// Where it differs from DecodeJpeg:
// - Only grey and colour files: a four-component file (CMYK), which
//   stb_image would turn into colour instead of giving its stored
//   components, or any other component count, is refused.
// - damage says only that the file stops before its end-of-picture marker
//   (cut short). Such a file is decoded as far as it goes, as libjpeg-turbo
//   does, but the rows past the cut are stb_image's guess from missing
//   bits, not grey. Damage inside the data is not told: stb_image either
//   decodes through it silently or refuses the file, where libjpeg-turbo
//   would decode it with a warning.
// - Arithmetic-coded and 12-bit files are refused (stb_image decodes
//   neither).
#include <cstddef>

#include "platform/JpegCodec.h"

bool DecodeJpegWithStb(const unsigned char* data, size_t size, JpegPicture* out, const char** error = nullptr);
