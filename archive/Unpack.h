#pragma once
// The RAR 2.0 unpacker: LZ77 over a 1 MiB window with Huffman-coded
// literals, lengths and distances, and the multimedia (audio) mode. Its state
// runs on from one member to the next so that solid archives unpack.
#include <cstddef>
#include <cstdint>

#include "archive/ByteSource.h"
#include "archive/Rar20Format.h"

// The unpacked bytes of the wanted member, grown as they arrive (never
// beyond `limit`, the member's unpacked size), so a forged size costs no
// memory up front.
struct OutputBuffer {
  unsigned char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  size_t limit = 0;

  // Allocates up to `initial` bytes for a member of `limit` bytes.
  bool Start(size_t limit, size_t initial);
  // Appends n bytes; false when memory runs out.
  bool Append(const unsigned char* bytes, size_t n);
  // Hands the buffer over (data null afterwards).
  unsigned char* Release();
  void Free();
};

enum class UnpackResult {
  kOk,
  kOverrun,      // more output than the unpacked size; already logged
  kCorrupt,      // invalid tables or packed data used up before the end
  kOutOfMemory,  // the output could not grow
};

class Unpacker {
 public:
  Unpacker();
  ~Unpacker();
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // Allocates the window; false when memory runs out.
  bool Allocate();

  // Unpacks one member from `source`, positioned at its packed data, reading
  // at most packedSize bytes. `flags` are the member's header flags (0x10:
  // continue the previous member's state). When `output` is non-null the
  // unpacked bytes are appended to it.
  UnpackResult Unpack(ByteSource& source, unsigned flags, uint32_t packedSize, uint32_t unpackedSize,
                      OutputBuffer* output);

 private:
  // Bit input.
  static constexpr int kInputSize = 8192;
  void FirstFill();
  void Refill();
  size_t ReadPacked(unsigned char* destination, size_t n);
  inline uint32_t Peek16() const;
  inline void Skip(uint32_t bits);
  inline uint32_t Decode(const rar20::DecodeTable& table);
  inline bool Exhausted() const { return inAddr_ > readTop_ || (inAddr_ == readTop_ && inBit_ != 0); }

  bool ReadCodeTables();
  void ResetState();
  bool Flush(bool audioMode, bool final);
  UnpackResult Run(int64_t remaining);
  void ReadLastTables();

  unsigned char* window_ = nullptr;
  uint64_t windowUsed_ = 0;  // bytes written since the window was last zero: [0, min(used, size)) is dirty
  uint32_t writePos_ = 0;
  uint32_t flushedPos_ = 0;

  ByteSource* source_ = nullptr;
  OutputBuffer* output_ = nullptr;
  uint32_t packedLeft_ = 0;
  unsigned char input_[kInputSize + 16];
  int inAddr_ = 0;
  int inBit_ = 0;
  int readTop_ = 0;

  rar20::DecodeTable bitLengthCode_;
  rar20::DecodeTable mainCode_;
  rar20::DecodeTable distanceCode_;
  rar20::DecodeTable repeatLengthCode_;
  rar20::DecodeTable audioCode_[rar20::kMaxChannels];
  bool tablesValid_ = false;
  uint8_t oldLengths_[rar20::kOldLengthsSize];

  uint32_t oldDistance_[4];
  uint32_t oldDistancePtr_ = 0;
  uint32_t lastDistance_ = 0;
  uint32_t lastLength_ = 0;

  bool audio_ = false;
  int channels_ = 1;
  int currentChannel_ = 0;
  int32_t channelDelta_ = 0;
  rar20::AudioChannel audioChannel_[rar20::kMaxChannels];
  bool overrun_ = false;
  bool outOfMemory_ = false;
};
