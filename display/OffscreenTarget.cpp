#include "display/OffscreenTarget.h"

#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"

#include <cstdio>
#include <cstring>

namespace {

// Framebuffer objects with separate read and draw bindings and the blit:
// OpenGL ES 3.0 or OpenGL 3.0, or the ARB extension on older contexts.
bool HasFramebufferObjects() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::strncmp(version, "OpenGL ES ", 10) == 0) version += 10;
  if (version && version[0] >= '3' && version[0] <= '9' && version[1] == '.') return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}

}  // namespace

bool OffscreenTarget::Create(int width, int height) {
  if (!HasFramebufferObjects()) return false;
  width_ = width;
  height_ = height;
  // The same colour channels as the window, so blending with the
  // destination's alpha draws what it drew there.
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);

  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
  glGenRenderbuffers(1, &depthStencilBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  return true;
}

void OffscreenTarget::Release() {
  if (!framebuffer_ && !colorBuffer_ && !depthStencilBuffer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &colorBuffer_);
  glDeleteRenderbuffers(1, &depthStencilBuffer_);
  framebuffer_ = colorBuffer_ = depthStencilBuffer_ = 0;
}

void OffscreenTarget::Present(int windowWidth, int windowHeight) {
  if (!framebuffer_) return;
  PictureRect place = FitPicture(windowWidth, windowHeight, width_, height_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Clear and blit obey the scissor box and the colour mask: open them up.
  // The drawing layer is told below, and sets its own again before its next
  // draw or clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (place.width > 0 && place.height > 0) {
    // GL counts rows from the bottom.
    int bottom = windowHeight - place.y - place.height;
    bool sameSize = place.width == width_ && place.height == height_;
    glBlitFramebuffer(0, 0, width_, height_, place.x, bottom, place.x + place.width, bottom + place.height,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  draw::ForgetGpuState();
}
