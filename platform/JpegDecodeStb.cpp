#include "platform/JpegDecodeStb.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/JpegLayout.h"

// stb_image compiled into this file alone, for JPEG only, its functions
// private to it. Without SIMD: the web build has none, so the native tests
// measure the very arithmetic it runs.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
// The pixels go to callers who free() them.
#define STBI_MALLOC(bytes) std::malloc(bytes)
#define STBI_REALLOC(block, bytes) std::realloc(block, bytes)
#define STBI_FREE(block) std::free(block)
#include <stb_image.h>

namespace {

constexpr int kGreyComponents = 1;
constexpr int kColourComponents = 3;
constexpr unsigned char kEndMarker[] = {0xFF, 0xD9};

bool Refuse(const char** error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool DecodeJpegWithStb(const unsigned char* data, size_t size, JpegPicture* out, const char** error) {
  *out = JpegPicture();
  if (!data || size == 0) return Refuse(error, "no data");
  JpegLayout layout;
  if (!ReadJpegLayout(data, size, &layout)) return Refuse(error, "not a JPEG, or cut short before its frame header");
  if (layout.components != kGreyComponents && layout.components != kColourComponents)
    return Refuse(error, "not a grey or colour JPEG (the web decoder takes no other component count)");
  if (layout.width == 0 || layout.height == 0) return Refuse(error, "the frame header gives no size");
  uint64_t bytes = static_cast<uint64_t>(layout.width) * layout.height * layout.components;
  if (bytes > kMaxJpegPixelBytes) return Refuse(error, "picture too large");

  // stb_image refuses a file that stops before its end marker, where
  // libjpeg-turbo ends it with one of its own and decodes what is there. So
  // does this, on a copy, walked again: the marker's bytes may complete a
  // table the cut broke off.
  bool cutShort = !layout.reachesEnd;
  std::vector<unsigned char> ended;
  if (cutShort) {
    ended.reserve(size + sizeof kEndMarker);
    ended.assign(data, data + size);
    ended.insert(ended.end(), kEndMarker, kEndMarker + sizeof kEndMarker);
    data = ended.data();
    size = ended.size();
    ReadJpegLayout(data, size, &layout);
  }
  if (!layout.huffmanTablesFit) return Refuse(error, "a Huffman table lists more codes than a table holds");
  if (size > static_cast<size_t>(INT_MAX)) return Refuse(error, "file too large");

  int width = 0, height = 0, storedComponents = 0;
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &storedComponents,
                                                layout.components);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    return Refuse(error, reason ? reason : "undecodable JPEG");
  }
  out->width = width;
  out->height = height;
  out->jpegChannels = layout.components;
  out->channels = layout.components;
  out->pixels = pixels;
  if (cutShort) out->damage = "the file ends before its end-of-picture marker (cut short)";
  if (error) *error = nullptr;
  return true;
}
