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

Unpacker::~Unpacker() { std::free(window_); }

bool Unpacker::Allocate() {
  if (!window_) window_ = static_cast<unsigned char*>(std::malloc(kWindowSize));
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
    Skip(quick & 15);
    return quick >> 4;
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
  writePos_ = flushedPos_ = 0;
  std::memset(window_, 0, kWindowSize);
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

inline void Unpacker::CopyMatch(uint32_t length, uint32_t distance) {
  oldDistance_[oldDistancePtr_++ & 3] = distance;
  lastDistance_ = distance;
  lastLength_ = length;
  uint32_t source = (writePos_ - distance) & kWindowMask;
  if (source + length <= kWindowSize && writePos_ + length <= kWindowSize) {
    unsigned char* to = window_ + writePos_;
    if (distance >= length) {
      std::memmove(to, window_ + source, length);
    } else {
      const unsigned char* from = window_ + source;
      for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
    writePos_ = (writePos_ + length) & kWindowMask;
    return;
  }
  for (uint32_t i = 0; i < length; ++i) {
    window_[writePos_] = window_[source];
    writePos_ = (writePos_ + 1) & kWindowMask;
    source = (source + 1) & kWindowMask;
  }
}

// Copies the window from the flushed to the write position to the output.
bool Unpacker::Flush(bool audioMode, bool final) {
  uint32_t n = (writePos_ - flushedPos_) & kWindowMask;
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

UnpackResult Unpacker::Run(int64_t remaining) {
  if (remaining >= 0 && !tablesValid_) return UnpackResult::kCorrupt;
  while (remaining >= 0) {
    if (inAddr_ > kInputSize - 30) Refill();
    if (Exhausted()) return UnpackResult::kCorrupt;
    if (((flushedPos_ - writePos_) & kWindowMask) < 270 && flushedPos_ != writePos_) {
      if (!Flush(audio_, false)) return overrun_ ? UnpackResult::kOverrun : UnpackResult::kOutOfMemory;
    }

    if (audio_) {
      uint32_t delta = Decode(audioCode_[currentChannel_]);
      if (delta == kAudioNewTablesSymbol) {
        if (!ReadCodeTables()) return UnpackResult::kCorrupt;
        continue;
      }
      AudioChannel& channel = audioChannel_[currentChannel_];
      uint32_t predicted = channel.Predict(channelDelta_);
      window_[writePos_] = static_cast<unsigned char>(channel.Apply(predicted, delta, channelDelta_));
      writePos_ = (writePos_ + 1) & kWindowMask;
      if (++currentChannel_ == channels_) currentChannel_ = 0;
      --remaining;
      continue;
    }

    uint32_t symbol = Decode(mainCode_);
    if (symbol < 256) {
      window_[writePos_] = static_cast<unsigned char>(symbol);
      writePos_ = (writePos_ + 1) & kWindowMask;
      --remaining;
      continue;
    }
    if (symbol >= kFirstLongSymbol) {
      uint32_t slot = symbol - kFirstLongSymbol;
      uint32_t length = kLengthBase[slot] + 3u;
      if (uint32_t bits = kLengthBits[slot]) {
        length += Peek16() >> (16 - bits);
        Skip(bits);
      }
      uint32_t d = Decode(distanceCode_);
      uint32_t distance = kDistanceBase[d] + 1;
      if (uint32_t bits = kDistanceBits[d]) {
        distance += Peek16() >> (16 - bits);
        Skip(bits);
      }
      length += LongMatchBonus(distance);
      remaining -= length;
      CopyMatch(length, distance);
      continue;
    }
    if (symbol == kNewTablesSymbol) {
      if (!ReadCodeTables()) return UnpackResult::kCorrupt;
      continue;
    }
    if (symbol == kRepeatSymbol) {
      remaining -= lastLength_;
      CopyMatch(lastLength_, lastDistance_);
      continue;
    }
    if (symbol < kFirstShortSymbol) {
      uint32_t distance = oldDistance_[(oldDistancePtr_ - (symbol - 256)) & 3];
      uint32_t r = Decode(repeatLengthCode_);
      uint32_t length = kLengthBase[r] + 2u;
      if (uint32_t bits = kLengthBits[r]) {
        length += Peek16() >> (16 - bits);
        Skip(bits);
      }
      length += OldDistanceBonus(distance);
      remaining -= length;
      CopyMatch(length, distance);
      continue;
    }
    uint32_t k = symbol - kFirstShortSymbol;
    uint32_t distance = kShortDistanceBase[k] + 1u;
    if (uint32_t bits = kShortDistanceBits[k]) {
      distance += Peek16() >> (16 - bits);
      Skip(bits);
    }
    remaining -= 2;
    CopyMatch(2, distance);
  }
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
