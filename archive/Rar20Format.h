#pragma once
// The RAR 2.0 compression format as both the unpacker and the packer see it:
// symbol alphabets, the length and distance slot tables, canonical Huffman
// decode tables and the multimedia (audio) predictor.
#include <cstdint>
#include <cstring>

namespace rar20 {

constexpr uint32_t kWindowSize = 1u << 20;  // 1 MiB history, a power of two
constexpr uint32_t kWindowMask = kWindowSize - 1;

// Alphabet sizes.
constexpr int kBitLengthSymbols = 19;
constexpr int kMainSymbols = 298;      // 0-255 literals, 256 repeat, 257-260 old distance, 261-268 short, 269 tables, 270-297 long
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatLengthSymbols = 28;
constexpr int kAudioSymbols = 257;     // 0-255 prediction errors, 256 new tables
constexpr int kMaxChannels = 4;
constexpr int kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatLengthSymbols;  // 374
constexpr int kOldLengthsSize = kMaxChannels * kAudioSymbols;                         // 1028

constexpr int kRepeatSymbol = 256;
constexpr int kFirstOldDistanceSymbol = 257;
constexpr int kFirstShortSymbol = 261;
constexpr int kNewTablesSymbol = 269;
constexpr int kFirstLongSymbol = 270;
constexpr int kAudioNewTablesSymbol = 256;

constexpr int kMaxCodeLength = 15;

constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                     2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint32_t kDistanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr uint8_t kDistanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                       7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                       15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr uint8_t kShortDistanceBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortDistanceBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Length bonus of a long match (symbols 270-297) at distance d.
inline uint32_t LongMatchBonus(uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }
// Length bonus of a match at one of the last four distances (symbols 257-260).
inline uint32_t OldDistanceBonus(uint32_t d) { return (d >= 0x101) + (d >= 0x2000) + (d >= 0x40000); }

// A canonical Huffman code as the decoder reads it: code limits left-aligned
// to 16 bits per length, the first sorted index per length, and the symbols
// sorted by (length, symbol). `quick` resolves codes of up to kQuickBits bits
// with one lookup; it gives exactly what the limit search gives.
struct DecodeTable {
  static constexpr int kQuickBits = 11;
  uint32_t limit[16];
  uint32_t position[16];
  uint32_t count;
  uint16_t symbol[kMainSymbols];
  uint16_t quick[1 << kQuickBits];  // symbol << 6 | code length; 0: take the limit search
};

// Builds the table for `count` symbols from their bit lengths (0: no code).
void BuildDecodeTable(DecodeTable& table, const uint8_t* lengths, int count);

// Decodes by the limit search from the next 16 bits of the stream `v` (most
// significant first); stores the code length in *bits and returns the symbol.
// A sorted index beyond the symbol count decodes as the first sorted symbol.
uint32_t DecodeSlow(const DecodeTable& table, uint32_t v, uint32_t* bits);

// The multimedia predictor of one channel: each byte is predicted from the
// channel's previous bytes and deltas and the last delta of any channel, and
// the filter weights adapt every 32 bytes to the smallest error sum.
struct AudioChannel {
  int32_t K1, K2, K3, K4, K5;
  int32_t D1, D2, D3, D4;
  int32_t lastDelta;
  uint32_t dif[12];  // the error sums of the eleven filters; the twelfth stays 0
  uint32_t byteCount;
  int32_t lastChar;

  // Shifts the deltas and returns the prediction (0-255) for the next byte.
  inline uint32_t Predict(int32_t channelDelta) {
    ++byteCount;
    D4 = D3;
    D3 = D2;
    D2 = lastDelta - D1;
    D1 = lastDelta;
    int32_t sum = 8 * lastChar + K1 * D1 + K2 * D2 + K3 * D3 + K4 * D4 + K5 * channelDelta;
    return static_cast<uint32_t>(sum >> 3) & 0xFF;
  }

  // Takes the coded error `delta` (0-255) for the prediction `predicted` and
  // returns the byte (0-255); updates the channel and `channelDelta`.
  inline uint32_t Apply(uint32_t predicted, uint32_t delta, int32_t& channelDelta) {
    int32_t c = static_cast<int32_t>(predicted) - static_cast<int32_t>(delta);
    int32_t e = static_cast<int8_t>(static_cast<uint8_t>(delta)) * 8;
    AddErrors(e, channelDelta);
    lastDelta = channelDelta = static_cast<int8_t>(static_cast<uint8_t>(c - lastChar));
    lastChar = c;
    if ((byteCount & 31) == 0) Adapt();
    return static_cast<uint32_t>(c) & 0xFF;
  }

 private:
  // dif[i] += |e - v[i]| for v = 0, D1, -D1, D2, -D2, D3, -D3, D4, -D4,
  // channelDelta, -channelDelta: four sums at a time (the values stay far
  // below the 32-bit limits, so signed lanes do).
  inline void AddErrors(int32_t e, int32_t channelDelta) {
    typedef int32_t Lanes __attribute__((vector_size(16)));
    const Lanes values[3] = {{0, D1, -D1, D2}, {-D2, D3, -D3, D4}, {-D4, channelDelta, -channelDelta, e}};
    const Lanes errors = {e, e, e, e};
    for (int i = 0; i < 3; ++i) {
      Lanes x = errors - values[i];
      Lanes sign = x >> 31;
      Lanes sums;
      std::memcpy(&sums, dif + 4 * i, sizeof sums);
      sums += (x ^ sign) - sign;
      std::memcpy(dif + 4 * i, &sums, sizeof sums);
    }
  }
  void Adapt();
};

}  // namespace rar20
