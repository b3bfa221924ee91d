// libFuzzer target: the outline reader over any bytes. A file it accepts
// must give back the same bytes when its points are written again, up to
// the length the count covers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/Outline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<OutlinePoint> points;
  if (!ParseOutline(data, size, &points)) {
    if (!points.empty()) __builtin_trap();
    return 0;
  }
  if (points.empty()) __builtin_trap();
  std::vector<unsigned char> again = EncodeOutline(points);
  if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();
  return 0;
}
