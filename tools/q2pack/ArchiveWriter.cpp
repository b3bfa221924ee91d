/*
 * Builds a whole archive in memory: the marker, a main header, then a header and a body for each
 * entry. Compression runs before anything is written, because each header states its body's size
 * and whether it is packed. Headers are appended with a zero checksum, which SealHeader fills in
 * once their last field is there. Numbers go out low byte first through Put16 and Put32.
 */
#include "ArchiveWriter.h"

#include "archive/Crc32.h"
#include "platform/Files.h"

namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr unsigned kFlagSolidMember = 0x10;
constexpr unsigned kFlagDictionary1M = 0x80;
constexpr unsigned kFlagLongBlock = 0x8000;
constexpr unsigned kMainFlagSolid = 0x08;
constexpr uint8_t kMethodStored = 0x30;
constexpr uint8_t kVersion = 20;
constexpr uint8_t kHostMsDos = 0;
constexpr uint32_t kAttributeArchive = 0x20;


// Writes the header CRC (low 16 bits of the CRC-32 of the bytes behind it).
void SealHeader(std::vector<uint8_t>& out, size_t start, const Crc32Table& crc) {
  // The sum runs to the end of the buffer, so a header must be sealed when complete and before its
  // body is appended.
  uint32_t value = Crc32(crc, out.data() + start + 2, out.size() - start - 2) & 0xFFFF;
  out[start] = uint8_t(value);
  out[start + 1] = uint8_t(value >> 8);
}

}  // namespace

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

uint32_t DosTime(int64_t unixTime) {
  LocalTime local;
  if (!ToLocalTime(unixTime, &local) || local.year < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01
  // Seconds are halved to fit five bits, so 59 is stored as 29 and odd seconds are lost.
  return uint32_t(local.year - 1980) << 25 | uint32_t(local.month) << 21 | uint32_t(local.day) << 16 |
         uint32_t(local.hour) << 11 | uint32_t(local.minute) << 5 | uint32_t(local.second / 2);
}

std::vector<uint8_t> BuildArchive(const std::vector<PackEntry>& entries, const PackOptions& options) {
  Crc32Table crc;
  bool compress = options.level > 0;
  EncoderOptions encoder{options.level, options.audioChannels};

  // Without compression these stay empty and unread, since each entry is then stored.
  std::vector<EncodedMember> encoded(entries.size());
  if (compress && options.solid) {
    std::vector<MemberInput> inputs;
    for (const PackEntry& e : entries) inputs.push_back({e.data.data(), e.data.size()});
    encoded = EncodeSolid(inputs, encoder);
  } else if (compress) {
    for (size_t i = 0; i < entries.size(); ++i)
      encoded[i] = EncodeMember({entries[i].data.data(), entries[i].data.size()}, encoder);
  }

  std::vector<uint8_t> out(kMarker, kMarker + 7);
  size_t start = out.size();
  Put16(out, 0);
  out.push_back(0x73);
  Put16(out, options.solid ? kMainFlagSolid : 0);
  // The main header's full length, checksum included: 2 + 1 + 2 + 2 + 2 + 4.
  Put16(out, 13);
  Put16(out, 0);
  Put32(out, 0);
  SealHeader(out, start, crc);

  bool streamStarted = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& e = entries[i];
    std::string name = e.name;
    for (char& c : name)
      if (c == '/') c = '\\';
    // The size field has 16 bits and covers 32 fixed bytes plus the name, so 65503 characters is
    // the limit.
    if (name.size() > 0xFFFF - 32) name.resize(0xFFFF - 32);

    // A member that does not shrink is stored instead, except in solid mode, where later members
    // continue from its packed stream.
    bool stored = !compress || e.data.empty() || (!options.solid && encoded[i].packed.size() >= e.data.size());
    const std::vector<uint8_t>& body = stored ? e.data : encoded[i].packed;
    unsigned flags = kFlagLongBlock | kFlagDictionary1M;
    // A packed member is flagged only if an earlier one began the stream. In a solid archive of an
    // empty entry and two packed ones, only the third gets the flag.
    if (options.solid && (stored ? i > 0 : streamStarted)) flags |= kFlagSolidMember;
    if (!stored) streamStarted = true;

    start = out.size();
    Put16(out, 0);
    out.push_back(0x74);
    Put16(out, flags);
    Put16(out, uint32_t(32 + name.size()));
    Put32(out, uint32_t(body.size()));
    Put32(out, uint32_t(e.data.size()));
    out.push_back(kHostMsDos);
    // Taken over the original data, even when the body is packed.
    Put32(out, Crc32(crc, e.data.data(), e.data.size()));
    Put32(out, e.dosTime);
    out.push_back(kVersion);
    out.push_back(stored ? kMethodStored : uint8_t(kMethodStored + options.level));
    Put16(out, uint32_t(name.size()));
    Put32(out, kAttributeArchive);
    out.insert(out.end(), name.begin(), name.end());
    SealHeader(out, start, crc);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
