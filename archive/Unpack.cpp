#include "archive/Unpack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/ArchiveLog.h"

using namespace rar20;

bool OutputBuffer::Start(size_t newLimit, size_t initial) {
  Free();
  limit = newLimit;
  capacity = std::min(newLimit, initial);
  data = static_cast<unsigned char*>(std::malloc(capacity ? capacity : 1));
  return data != nullptr;
}

bool OutputBuffer::Append(const unsigned char* bytes, size_t n) {
  if (n > capacity - size) {
    size_t grown = std::max(size + n, std::min(limit, capacity * 2));
    auto* larger = static_cast<unsigned char*>(std::realloc(data, grown ? grown : 1));
    if (!larger) return false;
    data = larger;
    capacity = grown;
  }
  if (n) std::memcpy(data + size, bytes, n);
  size += n;
  return true;
}

unsigned char* OutputBuffer::Release() {
  unsigned char* result = data;
  data = nullptr;
  size = capacity = limit = 0;
  return result;
}

void OutputBuffer::Free() {
  std::free(data);
  data = nullptr;
  size = capacity = limit = 0;
}

Unpacker::Unpacker() {
  std::memset(input_, 0, sizeof input_);
  std::memset(&bitLengthCode_, 0, sizeof bitLengthCode_);
  std::memset(&mainCode_, 0, sizeof mainCode_);
  std::memset(&distanceCode_, 0, sizeof distanceCode_);
  std::memset(&repeatLengthCode_, 0, sizeof repeatLengthCode_);
  std::memset(audioCode_, 0, sizeof audioCode_);
  std::memset(oldLengths_, 0, sizeof oldLengths_);
  std::memset(oldDistance_, 0, sizeof oldDistance_);
  std::memset(audioChannel_, 0, sizeof audioChannel_);
}

namespace {
// The window of the last unpacker, kept for the next one: every data file
// is extracted by a call of its own, and a fresh 1 MiB allocation costs
// each of them the page faults of the window's pages again. Its bytes carry
// nothing over (a new unpacker counts the whole window as zeros).
unsigned char* spareWindow = nullptr;
}  // namespace

Unpacker::~Unpacker() {
  if (!window_) return;
  std::free(spareWindow);
  spareWindow = window_;
}

bool Unpacker::Allocate() {
  if (!window_) std::swap(window_, spareWindow);
  if (!window_) window_ = static_cast<unsigned char*>(std::malloc(kWindowSize));
  windowUsed_ = 0;
  return window_ != nullptr;
}

size_t Unpacker::ReadPacked(unsigned char* destination, size_t n) {
  n = std::min<size_t>(n, packedLeft_);
  size_t done = 0;
  while (done < n) {
    size_t got = source_->Read(destination + done, n - done);
    if (got == 0) break;
    done += got;
  }
  packedLeft_ -= static_cast<uint32_t>(done);
  return done;
}

void Unpacker::FirstFill() {
  readTop_ = static_cast<int>(ReadPacked(input_, kInputSize));
  std::memset(input_ + readTop_, 0, sizeof input_ - readTop_);
  inAddr_ = 0;
}

// Keeps the last 32 bytes as look-ahead and reads behind them. The end of
// the valid input may fall below the byte index (or below 0) once the packed
// data is used up; Exhausted() then tells.
void Unpacker::Refill() {
  constexpr int keep = kInputSize - 32;
  std::memmove(input_, input_ + keep, 32);
  inAddr_ -= keep;
  int previousTop = readTop_;
  size_t got = ReadPacked(input_ + 32, kInputSize - 32);
  readTop_ = previousTop - keep + static_cast<int>(got);
  int validEnd = std::max(readTop_, 0);
  std::memset(input_ + validEnd, 0, sizeof input_ - validEnd);
}

inline uint32_t Unpacker::Peek16() const {
  const unsigned char* p = input_ + inAddr_;
  uint32_t x = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  return (x << inBit_) >> 16;
}

inline void Unpacker::Skip(uint32_t bits) {
  inBit_ += static_cast<int>(bits);
  inAddr_ += inBit_ >> 3;
  inBit_ &= 7;
}

inline uint32_t Unpacker::Decode(const DecodeTable& table) {
  uint32_t v = Peek16();
  uint32_t quick = table.quick[v >> (16 - DecodeTable::kQuickBits)];
  if (quick) {
    Skip(quick & 63);
    return quick >> 6;
  }
  uint32_t bits;
  uint32_t symbol = DecodeSlow(table, v, &bits);
  Skip(bits);
  return symbol;
}

void Unpacker::ResetState() {
  currentChannel_ = 0;
  channelDelta_ = 0;
  std::memset(audioChannel_, 0, sizeof audioChannel_);
  std::memset(oldDistance_, 0, sizeof oldDistance_);
  oldDistancePtr_ = 0;
  lastDistance_ = lastLength_ = 0;
  std::memset(oldLengths_, 0, sizeof oldLengths_);
  // The window counts as all zeros: a match that reaches back before the
  // first byte written copies zeros (see Run).
  windowUsed_ = 0;
  writePos_ = flushedPos_ = 0;
  audio_ = false;
  channels_ = 1;
  tablesValid_ = false;
}

bool Unpacker::ReadCodeTables() {
  tablesValid_ = false;
  if (inAddr_ > kInputSize - 25) Refill();
  uint32_t header = Peek16();
  audio_ = (header & 0x8000) != 0;
  if (!(header & 0x4000)) std::memset(oldLengths_, 0, sizeof oldLengths_);
  Skip(2);
  int tableSize = kLzTableSize;
  if (audio_) {
    channels_ = static_cast<int>((header >> 12) & 3) + 1;
    if (currentChannel_ >= channels_) currentChannel_ = 0;
    Skip(2);
    tableSize = channels_ * kAudioSymbols;
  }

  uint8_t bitLengths[kBitLengthSymbols];
  for (int i = 0; i < kBitLengthSymbols; ++i) {
    bitLengths[i] = static_cast<uint8_t>(Peek16() >> 12);
    Skip(4);
  }
  BuildDecodeTable(bitLengthCode_, bitLengths, kBitLengthSymbols);

  uint8_t table[kOldLengthsSize] = {0};
  for (int i = 0; i < tableSize;) {
    if (inAddr_ > kInputSize - 5) Refill();
    uint32_t n = Decode(bitLengthCode_);
    if (n < 16) {
      table[i] = static_cast<uint8_t>((n + oldLengths_[i]) & 15);
      ++i;
    } else if (n == 16) {
      // Repeats the previous length: invalid as the first entry.
      if (i == 0) return false;
      uint32_t count = (Peek16() >> 14) + 3;
      Skip(2);
      for (; count > 0 && i < tableSize; --count, ++i) table[i] = table[i - 1];
    } else {
      uint32_t count;
      if (n == 17) {
        count = (Peek16() >> 13) + 3;
        Skip(3);
      } else {
        count = (Peek16() >> 9) + 11;
        Skip(7);
      }
      for (; count > 0 && i < tableSize; --count, ++i) table[i] = 0;
    }
  }
  if (Exhausted()) return false;

  if (audio_) {
    for (int c = 0; c < channels_; ++c) BuildDecodeTable(audioCode_[c], table + c * kAudioSymbols, kAudioSymbols);
  } else {
    BuildDecodeTable(mainCode_, table, kMainSymbols);
    BuildDecodeTable(distanceCode_, table + kMainSymbols, kDistanceSymbols);
    BuildDecodeTable(repeatLengthCode_, table + kMainSymbols + kDistanceSymbols, kRepeatLengthSymbols);
  }
  std::memcpy(oldLengths_, table, sizeof oldLengths_);
  tablesValid_ = true;
  return true;
}

// Copies the window from the flushed to the write position to the output.
bool Unpacker::Flush(bool audioMode, bool final) {
  uint32_t n = (writePos_ - flushedPos_) & kWindowMask;
  windowUsed_ += n;
  if (output_ && n) {
    if (n > output_->limit - output_->size) {
      ArchiveLog(audioMode ? (final ? kLogOverrunAudioEnd : kLogOverrunAudio) : (final ? kLogOverrunLzEnd : kLogOverrunLz),
                 "Fatal! Buffer overrun during decompression!");
      flushedPos_ = writePos_;
      overrun_ = true;
      return false;
    }
    uint32_t first = std::min(n, kWindowSize - flushedPos_);
    if (!output_->Append(window_ + flushedPos_, first) || !output_->Append(window_, n - first)) {
      outOfMemory_ = true;
      return false;
    }
  }
  flushedPos_ = writePos_;
  return true;
}

// The decoding loop. The bit position, the write position and the flushed
// position live in locals (the window's byte stores could alias members)
// and go back to the members around every call that uses them. Bits are
// taken from a 64-bit accumulator, most significant first, topped up
// without a branch before each code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// With BMI2 the variable shifts of the bit accumulator take one cycle.
__attribute__((target_clones("bmi2", "default")))
#endif
UnpackResult Unpacker::Run(int64_t remaining) {
  if (remaining >= 0 && !tablesValid_) return UnpackResult::kCorrupt;
  unsigned char* const window = window_;
  uint32_t w, flushed;
  int64_t topBits;
  bool audio;
  uint64_t buffer;            // the next `available` bits of the input, left-aligned
  uint32_t available;
  const unsigned char* next;  // the byte behind the accumulator's bits
  // While `next` stays at or below fastNext no refill is due and the input
  // is not used up (the bit position is at most 8 * (next - input_)); while
  // `remaining` stays at or above floor, it is not negative and 270 bytes
  // or more of the window are free. Both are worked out by load().
  const unsigned char* fastNext;
  int64_t floor;
  auto bitPos = [&]() -> uint32_t { return uint32_t(next - input_) * 8 - available; };
  auto load = [&] {
    uint32_t position = uint32_t(inAddr_) * 8 + uint32_t(inBit_);
    w = writePos_;
    flushed = flushedPos_;
    topBits = int64_t(readTop_) * 8;
    audio = audio_;
    next = input_ + (position >> 3);
    uint64_t x;
    std::memcpy(&x, next, 8);
    // The low byte of the load counts as not yet taken, so that `available`
    // stays below 64 for the shift in topUp.
    buffer = __builtin_bswap64(x) << (position & 7);
    available = 56 - (position & 7);
    next += 7;
    int64_t fastBits = std::min<int64_t>(int64_t(kInputSize - 29) * 8 - 1, topBits);
    fastNext = input_ + std::max<int64_t>(fastBits, 0) / 8;
    int64_t free = flushed == w ? int64_t(kWindowSize) : int64_t((flushed - w) & kWindowMask);
    floor = std::max<int64_t>(remaining - (free - 270), 0);
  };
  auto store = [&] {
    uint32_t position = bitPos();
    inAddr_ = int(position >> 3);
    inBit_ = int(position & 7);
    writePos_ = w;
  };
  // Tops the accumulator up to 56 or more bits without a branch: the bits
  // below `available` are either zero or already the stream's own bits, so
  // or-ing the next eight bytes in again changes nothing but the new bits.
  auto topUp = [&] {
    uint64_t x;
    std::memcpy(&x, next, 8);
    buffer |= __builtin_bswap64(x) >> available;
    next += (63 - available) >> 3;
    available |= 56;
  };
  auto skip = [&](uint32_t count) {
    buffer <<= count;
    available -= count;
  };
  auto bits = [&](uint32_t count) -> uint32_t {  // count 1 to 16
    uint32_t value = uint32_t(buffer >> (64 - count));
    skip(count);
    return value;
  };
  auto decode = [&](const DecodeTable& table) -> uint32_t {
    uint32_t quick = table.quick[buffer >> (64 - DecodeTable::kQuickBits)];
    uint32_t length, symbol;
    if (quick) {
      length = quick & 63;  // all a 64-bit shift uses of its count
      symbol = quick >> 6;
    } else {
      symbol = DecodeSlow(table, uint32_t(buffer >> 48), &length);
    }
    skip(length);
    return symbol;
  };
  auto copy = [&](uint32_t length, uint32_t distance) __attribute__((always_inline)) {
    oldDistance_[oldDistancePtr_++ & 3] = distance;
    lastDistance_ = distance;
    lastLength_ = length;
    remaining -= length;
    uint64_t written = windowUsed_ + ((w - flushed) & kWindowMask);
    if (distance == 0 && written < kWindowSize) {
      // A zero distance copies each slot onto itself, and the slots not
      // written since the reset read as zeros (w == written here).
      uint32_t zeros = std::min<uint64_t>(length, kWindowSize - written);
      std::memset(window + w, 0, zeros);
      w = (w + length) & kWindowMask;
      return;
    }
    if (distance > w && distance > written) {
      // The match reaches back before the first byte since the window was
      // reset, where the window holds zeros: it has not wrapped yet, so
      // those source bytes are the D - W bytes at the window's end.
      uint32_t zeros = std::min(length, distance - w);
      std::memset(window + w, 0, zeros);
      w = (w + zeros) & kWindowMask;
      length -= zeros;
    }
    uint32_t source = (w - distance) & kWindowMask;
    if (source + length <= kWindowSize && w + length <= kWindowSize) {
      // Byte by byte in effect: with a distance of 8 or more each 8-byte
      // piece reads only bytes written before it.
      unsigned char* to = window + w;
      const unsigned char* from = window + source;
      uint32_t i = 0;
      if (distance >= 8) {
        for (; i + 8 <= length; i += 8) {
          uint64_t piece;
          std::memcpy(&piece, from + i, 8);
          std::memcpy(to + i, &piece, 8);
        }
      }
      for (; i < length; ++i) to[i] = from[i];
      w = (w + length) & kWindowMask;
      return;
    }
    for (uint32_t i = 0; i < length; ++i) {
      window[w] = window[source];
      w = (w + 1) & kWindowMask;
      source = (source + 1) & kWindowMask;
    }
  };

  load();
  while (remaining >= 0) {
    if (next > fastNext) {
      uint32_t position = bitPos();
      if ((position >> 3) > uint32_t(kInputSize - 30)) {
        store();
        Refill();
        load();
        position = bitPos();
      }
      if (int64_t(position) > topBits) {
        store();
        return UnpackResult::kCorrupt;
      }
    }
    if (remaining < floor) {
      // Fewer than 270 bytes free (remaining is not negative here).
      store();
      if (!Flush(audio, false)) return overrun_ ? UnpackResult::kOverrun : UnpackResult::kOutOfMemory;
      load();
    }
    topUp();
    if (audio) {
      // A run of audio bytes with the channels' state in locals, as the
      // window's byte stores could alias the members; stops where a check
      // is due or new tables follow.
      AudioChannel channels[kMaxChannels];
      std::memcpy(channels, audioChannel_, sizeof channels);
      int32_t channelDelta = channelDelta_;
      int current = currentChannel_;
      const int channelCount = channels_;
      bool newTables = false;
      for (;;) {
        topUp();
        uint32_t delta = decode(audioCode_[current]);
        if (delta == kAudioNewTablesSymbol) {
          newTables = true;
          break;
        }
        AudioChannel& channel = channels[current];
        uint32_t predicted = channel.Predict(channelDelta);
        window[w] = static_cast<unsigned char>(channel.Apply(predicted, delta, channelDelta));
        w = (w + 1) & kWindowMask;
        if (++current == channelCount) current = 0;
        --remaining;
        if (remaining < floor || next > fastNext) break;
      }
      std::memcpy(audioChannel_, channels, sizeof channels);
      channelDelta_ = channelDelta;
      currentChannel_ = current;
      if (newTables) {
        store();
        if (!ReadCodeTables()) return UnpackResult::kCorrupt;
        load();
      }
      continue;
    }

    uint32_t symbol = decode(mainCode_);
    if (symbol < 256) {
      // Runs of literals stay in this loop while no check is due. The next
      // code's table entry is looked up before the accumulator is topped
      // up: its bits are already there (41 or more are left after a code),
      // so the lookup does not wait for the load.
      for (;;) {
        window[w] = static_cast<unsigned char>(symbol);
        w = (w + 1) & kWindowMask;
        --remaining;
        if (remaining < floor || next > fastNext) break;
        uint32_t quick = mainCode_.quick[buffer >> (64 - DecodeTable::kQuickBits)];
        topUp();
        uint32_t length;
        if (quick) {
          length = quick & 63;
          symbol = quick >> 6;
        } else {
          symbol = DecodeSlow(mainCode_, uint32_t(buffer >> 48), &length);
        }
        skip(length);
        if (symbol >= 256) break;
      }
      if (symbol < 256) continue;
    }
    if (symbol >= kFirstLongSymbol) {
      uint32_t slot = symbol - kFirstLongSymbol;
      uint32_t length = kLengthBase[slot] + 3u;
      if (uint32_t n = kLengthBits[slot]) length += bits(n);
      topUp();
      uint32_t d = decode(distanceCode_);
      uint32_t distance = kDistanceBase[d] + 1;
      if (uint32_t n = kDistanceBits[d]) distance += bits(n);
      copy(length + LongMatchBonus(distance), distance);
      continue;
    }
    if (symbol == kNewTablesSymbol) {
      store();
      if (!ReadCodeTables()) return UnpackResult::kCorrupt;
      load();
      continue;
    }
    if (symbol == kRepeatSymbol) {
      copy(lastLength_, lastDistance_);
      continue;
    }
    if (symbol < kFirstShortSymbol) {
      uint32_t distance = oldDistance_[(oldDistancePtr_ - (symbol - 256)) & 3];
      topUp();
      uint32_t r = decode(repeatLengthCode_);
      uint32_t length = kLengthBase[r] + 2u;
      if (uint32_t n = kLengthBits[r]) length += bits(n);
      copy(length + OldDistanceBonus(distance), distance);
      continue;
    }
    uint32_t k = symbol - kFirstShortSymbol;
    uint32_t distance = kShortDistanceBase[k] + 1u + bits(kShortDistanceBits[k]);
    copy(2, distance);
  }
  store();
  return UnpackResult::kOk;
}

// A member ends with the tables for a solid successor when they change.
void Unpacker::ReadLastTables() {
  if (!tablesValid_ || readTop_ < inAddr_ + 5) return;
  if (audio_) {
    if (Decode(audioCode_[currentChannel_]) == kAudioNewTablesSymbol) ReadCodeTables();
  } else if (Decode(mainCode_) == kNewTablesSymbol) {
    ReadCodeTables();
  }
}

UnpackResult Unpacker::Unpack(ByteSource& source, unsigned flags, uint32_t packedSize, uint32_t unpackedSize,
                              OutputBuffer* output) {
  source_ = &source;
  output_ = output;
  packedLeft_ = packedSize;
  overrun_ = outOfMemory_ = false;
  inAddr_ = inBit_ = 0;
  bool continues = (flags & 0x10) != 0;
  if (!continues) ResetState();
  FirstFill();
  if (!continues) ReadCodeTables();

  UnpackResult result = Run(static_cast<int64_t>(unpackedSize) - 1);
  if (result != UnpackResult::kOk) return result;
  ReadLastTables();
  if (!Flush(audio_, true)) return overrun_ ? UnpackResult::kOverrun : UnpackResult::kOutOfMemory;
  return UnpackResult::kOk;
}
