/*
 * Turns JPEG data in memory into malloc'ed pixel rows, and pixel rows into a JPEG file, both
 * through libjpeg. The library's fatal-error handler must not return, so both functions put an
 * ErrorTrap on their own stack, install it and call setjmp before creating the codec object. An
 * error inside the library then jumps back to that setjmp branch, which releases what was held and
 * returns false. Decoding also keeps the first warning, which a successful result carries as its
 * damage text.
 */
#include "platform/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstdint>

#include <jpeglib.h>

namespace {

// The manager has to stay the first member: libjpeg hands the callbacks a pointer to it, and they
// cast that pointer to the whole trap.
struct ErrorTrap {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  char firstWarning[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, because the code jumped to destroys the codec object the
// message is made from.
void TrapError(j_common_ptr info) {
  ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
  info->err->format_message(info, trap->message);
  longjmp(trap->jump, 1);
}

// Warnings about damaged but still decodable data (a file cut short, say)
// are kept, not printed: the picture is used as far as it could be decoded
// and the caller tells the user which file it was. Trace messages are dropped.
void KeepWarning(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace output.
  if (level >= 0) return;
  ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
  if (info->err->num_warnings++ == 0) info->err->format_message(info, trap->firstWarning);
}

void InstallTrap(ErrorTrap* trap) {
  // Fills in the whole manager and zeroes its warning count, so the two handlers are replaced
  // after it.
  jpeg_std_error(&trap->manager);
  trap->manager.error_exit = TrapError;
  trap->manager.emit_message = KeepWarning;
  trap->message[0] = '\0';
  trap->firstWarning[0] = '\0';
}

}  // namespace

bool DecodeJpeg(const unsigned char* data, size_t size, JpegPicture* out, const char** error) {
  // The caller receives pointers to these texts, so they must outlive the trap on the stack. Each
  // thread has its own pair, overwritten by its later decodes.
  static thread_local char lastError[JMSG_LENGTH_MAX];
  static thread_local char lastWarning[JMSG_LENGTH_MAX];
  *out = JpegPicture();
  if (error) *error = "no data";
  if (!data || size == 0) return false;

  jpeg_decompress_struct info;
  ErrorTrap trap;
  InstallTrap(&trap);
  info.err = &trap.manager;
  // Volatile: changed between setjmp and a possible longjmp.
  unsigned char* volatile pixels = nullptr;
  if (setjmp(trap.jump)) {
    std::free(pixels);
    jpeg_destroy_decompress(&info);
    std::snprintf(lastError, sizeof lastError, "%s", trap.message);
    if (error) *error = lastError;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Checked before decoding starts, since progressive pictures already take
  // memory in proportion to their size there.
  uint64_t headerBytes = static_cast<uint64_t>(info.image_width) * info.image_height * info.num_components;
  // The product is formed in 64 bits: 10000 × 10000 × 3 is 300,000,000, above the limit of
  // 268,435,456, and is refused. A zero product takes the same exit.
  if (headerBytes == 0 || headerBytes > kMaxJpegPixelBytes) {
    jpeg_destroy_decompress(&info);
    if (error) *error = "picture too large";
    return false;
  }
  info.mem->max_memory_to_use = static_cast<long>(2 * kMaxJpegPixelBytes);

  // jpeg_read_header has filled in default output settings, and jpeg_start_decompress acts on
  // them, so the choice is made between the two.
  switch (info.num_components) {
    case 1:
      info.out_color_space = JCS_GRAYSCALE;
      break;
    case 3:
      info.out_color_space = JCS_RGB;
      break;
    case 4:
      info.out_color_space = JCS_CMYK;  // the four stored components as they are
      break;
    default:
      info.out_color_space = JCS_UNKNOWN;
      break;
  }
  jpeg_start_decompress(&info);

  uint64_t rowBytes = static_cast<uint64_t>(info.output_width) * info.output_components;
  uint64_t total = rowBytes * info.output_height;
  if (total == 0 || total > kMaxJpegPixelBytes) {
    jpeg_destroy_decompress(&info);
    if (error) *error = "picture too large";
    return false;
  }
  // From here on an error jump frees this block through `pixels`.
  pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    if (error) *error = "out of memory";
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Reading on to the end marker can still raise a warning, so the count is looked at after this
  // call.
  jpeg_finish_decompress(&info);

  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  out->jpegChannels = info.num_components;
  out->channels = info.output_components;
  out->pixels = pixels;
  if (trap.manager.num_warnings > 0) {
    std::snprintf(lastWarning, sizeof lastWarning, "%s", trap.firstWarning);
    out->damage = lastWarning;
  }
  jpeg_destroy_decompress(&info);
  if (error) *error = nullptr;
  return true;
}

bool WriteJpegFile(const char* path, const unsigned char* pixels, int width, int height, int channels,
                   int quality) {
  // Arguments are checked before fopen, which would already empty an existing file.
  if (!path || !pixels || width <= 0 || height == 0) return false;
  if (channels != 1 && channels != 3 && channels != 4) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;

  jpeg_compress_struct info;
  ErrorTrap trap;
  InstallTrap(&trap);
  info.err = &trap.manager;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);

  int rows = height < 0 ? -height : height;
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(rows);
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  if (channels == 3) {
    // This call resets the sampling factors, so they are set after it.
    jpeg_set_colorspace(&info, JCS_YCbCr);
    // Chroma at half resolution in both directions.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
      info.comp_info[i].h_samp_factor = 1;
      info.comp_info[i].v_samp_factor = 1;
    }
  }
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);

  size_t rowBytes = static_cast<size_t>(width) * channels;
  while (info.next_scanline < info.image_height) {
    // For height -4, scanline 0 takes stored row 3 and scanline 3 takes stored row 0.
    size_t stored = height < 0 ? static_cast<size_t>(rows - 1 - static_cast<int>(info.next_scanline))
                               : info.next_scanline;
    JSAMPROW row = const_cast<JSAMPROW>(pixels + stored * rowBytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  bool ok = std::ferror(file) == 0;
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
