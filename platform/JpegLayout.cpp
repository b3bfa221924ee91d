#include "platform/JpegLayout.h"

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStuffedZero = 0x00;  // an 0xFF data byte inside a scan
constexpr unsigned char kTemporary = 0x01;    // stands alone, no length
constexpr unsigned char kFirstRestart = 0xD0;
constexpr unsigned char kLastRestart = 0xD7;

constexpr unsigned char kHuffmanTables = 0xC4;

// Frame headers (SOF0 to SOF15) share their range with three other markers.
bool IsFrameHeader(unsigned char code) {
  constexpr unsigned char kReserved = 0xC8, kArithmeticConditioning = 0xCC;
  return code >= 0xC0 && code <= 0xCF && code != kHuffmanTables && code != kReserved &&
         code != kArithmeticConditioning;
}

// A frame header after its marker: length (2), precision (1), height (2),
// width (2), component count (1).
constexpr size_t kFrameHeaderBytes = 8;

int BigEndian16(const unsigned char* at) { return (at[0] << 8) | at[1]; }

// A table in a DHT segment: its class and number (1 byte), its code counts
// by length (16 bytes), then one value per code.
constexpr size_t kHuffmanCountsEnd = 17;

// Whether every table of the DHT segment whose body starts at `body` lists
// at most kMaxHuffmanCodes codes. Read as the decoder reads it: table after
// table while the segment's length is not used up, a table's counts read
// even where they run past the segment (bytes past the data count 0).
bool HuffmanTablesFit(const unsigned char* data, size_t size, size_t body, size_t bodyLength) {
  for (size_t at = body; at < body + bodyLength;) {
    int codes = 0;
    for (size_t i = 1; i < kHuffmanCountsEnd; ++i)
      if (at + i < size) codes += data[at + i];
    if (codes > kMaxHuffmanCodes) return false;
    at += kHuffmanCountsEnd + static_cast<size_t>(codes);
  }
  return true;
}

}  // namespace

bool ReadJpegLayout(const unsigned char* data, size_t size, JpegLayout* out) {
  *out = JpegLayout();
  if (!data || size < 2 || data[0] != kMarkerPrefix || data[1] != kStartOfImage) return false;
  bool frameFound = false;
  size_t at = 2;
  // Bytes between segments are skipped one by one: that is how the walk
  // crosses a scan's entropy-coded data, which holds no bare marker prefix.
  while (at + 1 < size) {
    if (data[at] != kMarkerPrefix) {
      ++at;
      continue;
    }
    unsigned char code = data[at + 1];
    if (code == kMarkerPrefix) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (code == kStuffedZero || code == kTemporary || (code >= kFirstRestart && code <= kLastRestart)) {
      at += 2;
      continue;
    }
    if (code == kEndOfImage) {
      out->reachesEnd = true;
      break;
    }
    if (at + 4 > size) break;
    size_t length = static_cast<size_t>(BigEndian16(data + at + 2));
    if (!frameFound && IsFrameHeader(code)) {
      if (length < kFrameHeaderBytes || at + 2 + kFrameHeaderBytes > size) break;
      out->height = BigEndian16(data + at + 5);
      out->width = BigEndian16(data + at + 7);
      out->components = data[at + 9];
      frameFound = true;
    }
    if (code == kHuffmanTables && length >= 2 && !HuffmanTablesFit(data, size, at + 4, length - 2))
      out->huffmanTablesFit = false;
    if (length < 2) break;  // a broken length would never move on
    at += 2 + length;
  }
  if (!frameFound) *out = JpegLayout();
  return frameFound;
}
