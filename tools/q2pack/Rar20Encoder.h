#pragma once
// The RAR 2.0 compressor: LZ77 over the 1 MiB window with long, short and
// repeat matches, or multimedia (audio) coding with 1 to 4 channels, coded
// with canonical Huffman tables that are sent as changes to the previous
// ones and renewed where the statistics change.
#include <cstddef>
#include <cstdint>
#include <vector>

struct EncoderOptions {
  int level = 3;           // 1 fastest to 5 best
  int audioChannels = -1;  // -1: detect per member; 0: never; 1-4: every member with that many channels
};

struct MemberInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct EncodedMember {
  std::vector<uint8_t> packed;
  int audioChannels = 0;  // 0: LZ coding
};

// Encodes members one after another in one stream whose window, tables and
// state run on (a solid archive): the first member starts afresh and each
// later one continues (header flag 0x10). Empty members give no data.
std::vector<EncodedMember> EncodeSolid(const std::vector<MemberInput>& members, const EncoderOptions& options);

// Encodes one member on its own.
EncodedMember EncodeMember(const MemberInput& member, const EncoderOptions& options);

// The channel count (1-4) for which `data` codes better as audio than with
// LZ, or 0 when LZ is better.
int DetectAudioChannels(const uint8_t* data, size_t size, int level);
