#include "archive/Rar20Format.h"

#include <cstring>

namespace rar20 {

namespace {

// The limit search: the code length for the left-aligned bits v (lowest bit clear).
inline uint32_t CodeLength(const DecodeTable& table, uint32_t v) {
  for (uint32_t bits = 1; bits < 15; ++bits)
    if (v < table.limit[bits]) return bits;
  return 15;
}

inline uint32_t SortedIndex(const DecodeTable& table, uint32_t v, uint32_t bits) {
  uint32_t n = table.position[bits] + ((v - table.limit[bits - 1]) >> (16 - bits));
  return n >= table.count ? 0 : n;
}

}  // namespace

void BuildDecodeTable(DecodeTable& table, const uint8_t* lengths, int count) {
  uint32_t lengthCount[16] = {0};
  for (int i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
  lengthCount[0] = 0;

  table.limit[0] = table.position[0] = 0;
  uint32_t n = 0;
  for (int i = 1; i < 16; ++i) {
    n = 2 * (n + lengthCount[i]);
    uint32_t limit = n << (15 - i);
    table.limit[i] = limit > 0xFFFF ? 0xFFFF : limit;
    table.position[i] = table.position[i - 1] + lengthCount[i - 1];
  }

  std::memset(table.symbol, 0, sizeof(table.symbol));
  uint32_t next[16];
  std::memcpy(next, table.position, sizeof(next));
  for (int i = 0; i < count; ++i) {
    uint32_t length = lengths[i] & 15;
    if (length) table.symbol[next[length]++] = static_cast<uint16_t>(i);
  }
  table.count = static_cast<uint32_t>(count);

  // One lookup for every prefix whose whole range of 16-bit values decodes
  // to the same code of at most kQuickBits bits. For a code that does not
  // oversubscribe the lengths (Kraft sum at most 1) that is the canonical
  // code's own range; otherwise each prefix is tried by the limit search.
  constexpr int quickBits = DecodeTable::kQuickBits;
  uint64_t kraft = 0;
  for (int i = 1; i < 16; ++i) kraft += uint64_t(lengthCount[i]) << (15 - i);
  if (kraft <= (1u << 15)) {
    // Codes of up to quickBits bits cover the prefixes from 0 on; the rest
    // (longer codes, or none) take the search.
    uint32_t code = 0;
    uint32_t index = 0;
    uint32_t filled = 0;
    for (uint32_t bits = 1; bits <= uint32_t(quickBits); ++bits) {
      for (uint32_t k = 0; k < lengthCount[bits]; ++k, ++index, ++code) {
        uint16_t entry = static_cast<uint16_t>(table.symbol[index] << 6 | bits);
        uint32_t first = code << (quickBits - bits), last = (code + 1) << (quickBits - bits);
        if (last - first >= 4) {  // spans of 4 and more start at a multiple of 4
          uint64_t four = entry * 0x0001000100010001ull;
          for (uint32_t prefix = first; prefix < last; prefix += 4) std::memcpy(table.quick + prefix, &four, 8);
        } else {
          for (uint32_t prefix = first; prefix < last; ++prefix) table.quick[prefix] = entry;
        }
        filled = last;
      }
      code <<= 1;
    }
    std::memset(table.quick + filled, 0, sizeof(table.quick) - filled * sizeof(table.quick[0]));
  } else {
    std::memset(table.quick, 0, sizeof(table.quick));
    constexpr int shift = 16 - quickBits;
    for (uint32_t prefix = 0; prefix < (1u << quickBits); ++prefix) {
      uint32_t low = prefix << shift;
      uint32_t high = low | ((1u << shift) - 2);
      uint32_t bits = CodeLength(table, low);
      if (bits <= static_cast<uint32_t>(quickBits) && CodeLength(table, high) == bits)
        table.quick[prefix] = static_cast<uint16_t>(table.symbol[SortedIndex(table, low, bits)] << 6 | bits);
    }
  }
}

uint32_t DecodeSlow(const DecodeTable& table, uint32_t v, uint32_t* bitsOut) {
  v &= 0xFFFE;
  uint32_t bits = CodeLength(table, v);
  *bitsOut = bits;
  return table.symbol[SortedIndex(table, v, bits)];
}

void AudioChannel::Adapt() {
  uint32_t minDif = dif[0];
  int minIndex = 0;
  dif[0] = 0;
  for (int i = 1; i < 11; ++i) {
    if (dif[i] < minDif) {
      minDif = dif[i];
      minIndex = i;
    }
    dif[i] = 0;
  }
  switch (minIndex) {
    case 1: if (K1 >= -16) --K1; break;
    case 2: if (K1 < 16) ++K1; break;
    case 3: if (K2 >= -16) --K2; break;
    case 4: if (K2 < 16) ++K2; break;
    case 5: if (K3 >= -16) --K3; break;
    case 6: if (K3 < 16) ++K3; break;
    case 7: if (K4 >= -16) --K4; break;
    case 8: if (K4 < 16) ++K4; break;
    case 9: if (K5 >= -16) --K5; break;
    case 10: if (K5 < 16) ++K5; break;
    default: break;
  }
}

}  // namespace rar20
