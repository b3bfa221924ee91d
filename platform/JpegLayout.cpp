#include "platform/JpegLayout.h"

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStuffedZero = 0x00;  // an 0xFF data byte inside a scan
constexpr unsigned char kTemporary = 0x01;    // stands alone, no length
constexpr unsigned char kFirstRestart = 0xD0;
constexpr unsigned char kLastRestart = 0xD7;

// Frame headers (SOF0 to SOF15) share their range with three other markers.
bool IsFrameHeader(unsigned char code) {
  constexpr unsigned char kHuffmanTables = 0xC4, kReserved = 0xC8, kArithmeticConditioning = 0xCC;
  return code >= 0xC0 && code <= 0xCF && code != kHuffmanTables && code != kReserved &&
         code != kArithmeticConditioning;
}

// A frame header after its marker: length (2), precision (1), height (2),
// width (2), component count (1).
constexpr size_t kFrameHeaderBytes = 8;

int BigEndian16(const unsigned char* at) { return (at[0] << 8) | at[1]; }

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
    if (length < 2) break;  // a broken length would never move on
    at += 2 + length;
  }
  if (!frameFound) *out = JpegLayout();
  return frameFound;
}
