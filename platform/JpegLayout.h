#pragma once
// What a JPEG file's markers say, read without decoding a pixel: the frame's
// size and component count, and whether the file goes on to its
// end-of-picture marker. For decoders that do not tell these themselves
// (stb_image, JpegDecodeStb.h): the component count tells a four-component
// file from a colour one, the size is checked before any allocation, a
// missing end marker says the file was cut short, and a Huffman table
// listing more codes than a table can hold is caught before stb_image (as
// Debian ships it, 2.27) writes past its own.
#include <cstddef>

struct JpegLayout {
  int width = 0;
  int height = 0;  // 0 when the frame leaves it to a later marker (DNL)
  int components = 0;
  bool reachesEnd = false;  // the end-of-picture marker is there
  bool huffmanTablesFit = true;  // none lists more than kMaxHuffmanCodes
};

// The codes one Huffman table can hold (one per byte value).
constexpr int kMaxHuffmanCodes = 256;

// False when the data does not start as a JPEG or ends before its frame
// header; otherwise the first frame header's values.
bool ReadJpegLayout(const unsigned char* data, size_t size, JpegLayout* out);
