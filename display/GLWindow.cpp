#include "display/GLWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "display/Launcher.h"
#include "display/Screenshot.h"
#include "platform/PlatformWindow.h"

GLWindow::GLWindow(const char* windowTitle, int screenshots, const DisplayChoice* choice) {
  title = windowTitle;
  screenshotsEnabled = screenshots;
  if (choice) {
    fullscreen = choice->fullscreen;
    askedFullscreen = fullscreen;
    colorDepth = choice->colorDepth;
  } else {
    int launcherFullscreen = 1;
    if (!RunLauncher(title, &launcherFullscreen, &colorDepth)) {
      quit = true;  // cancelled: no display
      return;
    }
    fullscreen = launcherFullscreen != 0;
    askedFullscreen = fullscreen;
  }

  PlatformStatus status = PlatformStatus::Ok;
  platform_ = OpenPlatformWindow(title, width, height, &status);
  if (!platform_) {
    ReportFailure(status == PlatformStatus::NoDisplay
                      ? "no display: cannot open the 640 x 480 OpenGL window (is DISPLAY set?)"
                      : "pixelformat");
    return;
  }
  if (fullscreen)
    EnterFullscreen();
  else
    LeaveFullscreen();
  PumpFrame();
  CreateContext();
}

GLWindow::~GLWindow() {
  ClosePlatformWindow(platform_);
  platform_ = nullptr;
}

void GLWindow::ReportFailure(const char* text) {
  ShowPlatformError(platform_, text, "Error");
  quit = true;
  failed = true;
}

int GLWindow::CreateContext() {
  PlatformStatus status = CreatePlatformGLContext(platform_);
  if (status != PlatformStatus::Ok) {
    ReportFailure("rendering context");
    return -1;
  }
  hasContext_ = true;
  ShowPlatformWindow(platform_);
  SetPlatformCursorVisible(!fullscreen);
  SetDefaultGLState(width, height);
  PumpFrame();
  return 0;
}

void GLWindow::EnterFullscreen() {
  // A refused switch leaves the window as it was, and says so.
  fullscreen = EnterPlatformFullscreen(platform_, width, height, colorDepth);
}

void GLWindow::LeaveFullscreen() {
  LeavePlatformFullscreen(platform_, width, height);
  fullscreen = false;
}

void GLWindow::ToggleFullscreen() {
  DetachPlatformGLContext(platform_);
  if (fullscreen)
    LeaveFullscreen();
  else
    EnterFullscreen();
  ShowPlatformWindow(platform_);
  AttachPlatformGLContext(platform_);
}

void GLWindow::PumpFrame() {
  if (!platform_) return;
  if (hasContext_) glFlush();
  PlatformEventKind kind;
  while (PollPlatformEvent(platform_, &kind)) {
    switch (kind) {
      case PlatformEventKind::Close:
        quit = true;
        return;  // closing: the frame is not presented
      case PlatformEventKind::Escape:
        quit = true;
        break;
      case PlatformEventKind::Space:
        if (screenshotsEnabled) TakeScreenshot(*this);
        break;
      case PlatformEventKind::AltEnter:
        ToggleFullscreen();
        break;
      case PlatformEventKind::PauseKey:
      case PlatformEventKind::StepBack:
      case PlatformEventKind::StepForward:
      case PlatformEventKind::SmallStepBack:
      case PlatformEventKind::SmallStepForward:
      case PlatformEventKind::HomeKey:
      case PlatformEventKind::ReloadKey:
        if (collectAuthoringKeys) authoringKeys.push_back(kind);
        break;
      case PlatformEventKind::Other:
        break;
    }
  }
  if (hasContext_) SwapPlatformBuffers(platform_);
}

void GLWindow::SetTitle(const char* text) { SetPlatformWindowTitle(platform_, text); }

bool GLWindow::ReadShownPicture(unsigned char* rgb) { return ReadPlatformWindowPicture(platform_, width, height, rgb); }

void GLWindow::Shutdown() {
  ReleasePlatformGLContext(platform_);
  hasContext_ = false;
  if (fullscreen && platform_) LeavePlatformFullscreen(platform_, width, height);
  quit = true;
  SetPlatformCursorVisible(true);
}

void SetDefaultGLState(int width, int height) {
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);

  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, static_cast<double>(width) / height, 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Set2DProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
