#pragma once
// The thin layer over libjpeg-turbo: JPEG decoding from a memory buffer and
// encoding to a file. Pixels are rows without gaps, left to right, colour
// pixels as red, green, blue.
#include <cstddef>
#include <cstdint>

struct JpegPicture {
  int width = 0;
  int height = 0;
  int jpegChannels = 0;  // components stored in the file
  int channels = 0;      // bytes per pixel of the decoded rows
  unsigned char* pixels = nullptr;  // malloc'ed, rows top-down; the caller frees it
  // Null for an undamaged file; else the decoder's first warning about damaged
  // data (a file cut short gives grey rows), valid until the next decode.
  const char* damage = nullptr;
};

// Larger decoded pictures are refused rather than risking a huge allocation
// from a forged header.
constexpr uint64_t kMaxJpegPixelBytes = 256u * 1024u * 1024u;

// Decodes a whole JPEG: grey gives 1 channel, colour 3 (red, green, blue),
// four-component pictures 4, any other count that many raw components.
// False, with nothing allocated, when the data is not a decodable JPEG or the
// picture is larger than kMaxJpegPixelBytes; *error then says why when given.
bool DecodeJpeg(const unsigned char* data, size_t size, JpegPicture* out, const char** error = nullptr);

// Writes pixels with the given bytes per pixel as a JPEG file: 1 channel as
// a grey JPEG, 3 as YCbCr with the chroma halved in both directions (2 × 2),
// 4 as a four-component JPEG. A negative height means the rows are stored
// bottom-up; the file is upright either way. False when nothing could be
// written.
bool WriteJpegFile(const char* path, const unsigned char* pixels, int width, int height, int channels,
                   int quality);
