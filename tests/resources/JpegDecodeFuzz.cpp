// Any bytes handed to the JPEG decoder: it must either refuse them or give a
// picture whose every pixel byte is readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JpegPicture picture;
  if (DecodeJpeg(data, size, &picture)) {
    size_t bytes = static_cast<size_t>(picture.width) * picture.height * picture.channels;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; i += 97) sum += picture.pixels[i];
    if (bytes) sum += picture.pixels[bytes - 1];
    (void)sum;
    std::free(picture.pixels);
  }
  return 0;
}
