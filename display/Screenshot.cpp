#include "display/Screenshot.h"

#include "display/draw/GLES3.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/GLWindow.h"
#include "display/PictureFit.h"
#include "display/draw/Draw.h"
#include "platform/Files.h"
#include "platform/SavedFile.h"
#include "resources/Image.h"

namespace {

// Never reset: every candidate name uses a number up.
unsigned screenshotCounter = 0;

// Creates the next free file name; empty when no file can be created here.
std::string ReserveName(const char* title) {
  for (;;) {
    char number[16];
    std::snprintf(number, sizeof number, "%02x", screenshotCounter++);
    std::string name = std::string(title ? title : "") + number + ".jpg";
    std::string error;
    CreateResult result = CreateExclusive(name.c_str(), &error);
    if (result == CreateResult::kCreated) return name;
    if (result == CreateResult::kFailed) {
      std::fprintf(stderr, "cannot write the screenshot \"%s\": %s\n", name.c_str(), error.c_str());
      return std::string();
    }
  }
}

}  // namespace

void ReadRgbPixels(int x, int y, int width, int height, unsigned char* rgb) {
  if (width <= 0 || height <= 0) return;
  // RGBA bytes are the one form every OpenGL ES context reads.
  static std::vector<unsigned char> rgba;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = rgba[4 * i];
    rgb[3 * i + 1] = rgba[4 * i + 1];
    rgb[3 * i + 2] = rgba[4 * i + 2];
  }
}

unsigned char* ReadBackFrame(GLWindow& window, unsigned char* buffer) {
  size_t bytes = static_cast<size_t>(window.FrameWidth()) * window.FrameHeight() * 3;
  if (!buffer) buffer = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
  if (!buffer) return nullptr;
  // The read buffer is the frame being drawn: the offscreen target's, or
  // the window's back buffer where there is none.
  draw::Flush();
  glFinish();
  ReadRgbPixels(0, 0, window.FrameWidth(), window.FrameHeight(), buffer);
  return buffer;
}

namespace {

struct ShotSize {
  int width;
  int height;
};

ShotSize ScreenshotSizeOf(const GLWindow& window) {
  if (window.presentation.screenshotSize == ScreenshotSize::Native) return {window.FrameWidth(), window.FrameHeight()};
  return {window.width, window.height};
}

// The frame drawn, at the screenshot's size; a malloc'ed buffer.
unsigned char* ReadDrawnFrame(GLWindow& window, ShotSize size) {
  unsigned char* frame = ReadBackFrame(window, nullptr);
  if (!frame || (size.width == window.FrameWidth() && size.height == window.FrameHeight())) return frame;
  auto* reduced = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size.width) * size.height * 3));
  if (reduced) ReduceRgbByBox(frame, window.scale, reduced, size.width, size.height);
  std::free(frame);
  return reduced;
}

// The window's picture as the screen shows it; where the window system
// cannot tell, the frame drawn last, said once.
unsigned char* ReadShownFrame(GLWindow& window, ShotSize size) {
  static bool fallbackSaid = false;
  auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size.width) * size.height * 3));
  if (!buffer || window.ReadShownPicture(buffer, size.width, size.height)) return buffer;
  std::free(buffer);
  if (!fallbackSaid) {
    std::fprintf(stderr, "screenshot: the window's picture cannot be read here; the frame drawn last is written\n");
    fallbackSaid = true;
  }
  return ReadDrawnFrame(window, size);
}

}  // namespace

std::string TakeScreenshot(GLWindow& window, ShotSource source) {
  ShotSize size = ScreenshotSizeOf(window);
  unsigned char* buffer =
      source == ShotSource::ShownFrame ? ReadShownFrame(window, size) : ReadDrawnFrame(window, size);
  if (!buffer) return std::string();
  std::string name = ReserveName(window.title);
  if (!name.empty()) {
    // A temporary image over the read-back rows, stored bottom-up.
    Image* image = CreateImage(size.width, -size.height, 3, false);
    image->record->colorSpace = kColorSpaceRgb;
    image->record->pixels = buffer;
    SaveJpeg(image, name.c_str());
    delete image;
    OfferSavedFile(name.c_str());
  }
  std::free(buffer);
  return name;
}
