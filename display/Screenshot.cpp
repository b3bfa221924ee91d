#include "display/Screenshot.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/GLWindow.h"
#include "platform/Files.h"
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

unsigned char* ReadBackFrame(GLWindow& window, unsigned char* buffer) {
  size_t bytes = static_cast<size_t>(window.width) * window.height * 3;
  if (!buffer) buffer = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
  if (!buffer) return nullptr;
  // The read buffer is the frame being drawn: the offscreen target's, or
  // the window's back buffer where there is none.
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, window.width, window.height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
  return buffer;
}

namespace {

// The window's picture as the screen shows it; where the window system
// cannot tell, the frame drawn last, said once.
unsigned char* ReadShownFrame(GLWindow& window) {
  static bool fallbackSaid = false;
  size_t bytes = static_cast<size_t>(window.width) * window.height * 3;
  auto* buffer = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
  if (!buffer || window.ReadShownPicture(buffer)) return buffer;
  if (!fallbackSaid) {
    std::fprintf(stderr, "screenshot: the window's picture cannot be read here; the frame drawn last is written\n");
    fallbackSaid = true;
  }
  return ReadBackFrame(window, buffer);
}

}  // namespace

std::string TakeScreenshot(GLWindow& window, ShotSource source) {
  unsigned char* buffer =
      source == ShotSource::ShownFrame ? ReadShownFrame(window) : ReadBackFrame(window, nullptr);
  if (!buffer) return std::string();
  std::string name = ReserveName(window.title);
  if (!name.empty()) {
    // A temporary image over the read-back rows, stored bottom-up.
    Image* image = CreateImage(window.width, -window.height, 3, false);
    image->record->colorSpace = kColorSpaceRgb;
    image->record->pixels = buffer;
    SaveJpeg(image, name.c_str());
    delete image;
  }
  std::free(buffer);
  return name;
}
