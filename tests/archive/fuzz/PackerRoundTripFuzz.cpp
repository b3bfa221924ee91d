// libFuzzer target: the packer against the reader. The input's first byte
// picks the method (store, levels 1 to 5), solid or plain, and the audio
// coding (detected, never, or 1 to 4 channels); the rest is cut into up to
// three members. Every member must extract through the reader to exactly
// its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "archive/ArchiveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t choice = data[0];
  PackOptions options;
  options.level = choice % 6;
  options.solid = (choice >> 3) & 1;
  int audio = (choice >> 4) % 6;  // 0: detect, 1: never, 2-5: 1-4 channels
  options.audioChannels = audio == 0 ? -1 : audio - 1 == 0 ? 0 : audio - 1;
  ++data;
  --size;

  std::vector<PackEntry> entries;
  size_t third = size / 3;
  for (size_t i = 0; i < 3; ++i) {
    size_t begin = i * third;
    size_t end = i == 2 ? size : begin + third;
    entries.push_back({"m" + std::to_string(i), std::vector<uint8_t>(data + begin, data + end), 0});
  }
  std::vector<uint8_t> archive = BuildArchive(entries, options);

  for (const PackEntry& entry : entries) {
    unsigned char* buffer = nullptr;
    unsigned length = 0;
    if (!ExtractFileFromMemory(&buffer, &length, entry.name.c_str(), archive.data(), archive.size(), nullptr))
      std::abort();
    if (length != entry.data.size() || (length && std::memcmp(buffer, entry.data.data(), length) != 0)) std::abort();
    std::free(buffer);
  }
  return 0;
}
