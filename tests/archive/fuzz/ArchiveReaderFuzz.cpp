// libFuzzer target: the archive reader on an archive held in memory. It asks
// for the member named by the first file header (when there is one), for
// "b.txt", and once with a password; every answer must be a buffer of the
// size reported or a null buffer with size 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/ArchiveReader.h"

namespace {

void Ask(const uint8_t* data, size_t size, const char* name, const char* password) {
  unsigned char* buffer = nullptr;
  unsigned length = 12345;
  int ok = ExtractFileFromMemory(&buffer, &length, name, data, size, password);
  if (ok) {
    // Touch every byte so that the sanitizers see a short buffer.
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < length; ++i) sum = sum + buffer[i];
    std::free(buffer);
  } else if (buffer != nullptr || length != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string first = "a.txt";
  if (size >= 20 + 32) {
    size_t nameSize = data[20 + 26] | data[20 + 27] << 8;
    if (nameSize > 0 && nameSize < 300 && 20 + 32 + nameSize <= size)
      first.assign(reinterpret_cast<const char*>(data + 52), nameSize);
    first = first.c_str();  // up to an embedded NUL
  }
  Ask(data, size, first.c_str(), nullptr);
  Ask(data, size, "b.txt", nullptr);
  if (size > 0 && (data[size - 1] & 1)) Ask(data, size, first.c_str(), "password");
  return 0;
}
