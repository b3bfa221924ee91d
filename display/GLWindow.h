#pragma once
// The program's one window: 640 × 480, borderless at the top left, either
// over a display switched to 640 × 480 (fullscreen) or on the desktop, with a
// double-buffered OpenGL context. It presents frames and handles the control
// keys: Escape quits, Space takes a screenshot, Alt+Enter toggles fullscreen.
// When asked, it also collects the authoring keys for the edit mode.
#include <vector>

#include "platform/PlatformWindow.h"

// What the launcher lets the user choose.
struct DisplayChoice {
  int fullscreen = 1;
  int colorDepth = 32;
};

class GLWindow {
 public:
  // Without a choice the launcher (display/Launcher.h) asks the user first;
  // when it is cancelled quit is set and no display opens. With a choice
  // given the launcher is skipped and the choice taken as is.
  GLWindow(const char* title, int screenshotsEnabled, const DisplayChoice* choice = nullptr);
  ~GLWindow();
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  // Presents the frame drawn since the last call and handles pending events.
  void PumpFrame();
  // Releases the context, restores the desktop mode, sets quit, shows the cursor.
  void Shutdown();
  // Replaces the title bar's text.
  void SetTitle(const char* text);
  // Reads the picture the window shows on the screen now (width × height
  // RGB, bottom row first); false where the window system cannot tell.
  bool ReadShownPicture(unsigned char* rgb);

  // When set, PumpFrame appends the authoring keys pressed (P, R, Home,
  // Left, Right) to authoringKeys for the edit mode to take; otherwise they
  // are ignored, as every other key.
  bool collectAuthoringKeys = false;
  std::vector<PlatformEventKind> authoringKeys;

  bool quit = false;
  int width = 640;
  int height = 480;
  int colorDepth = 32;
  bool fullscreen = true;
  // What the launcher or the caller asked for, even where the switch to a
  // 640 × 480 mode was refused and the display stayed in a window.
  bool askedFullscreen = true;
  int screenshotsEnabled = 0;
  const char* title = nullptr;
  // Set with quit when no window or OpenGL context could be made.
  bool failed = false;

 private:
  int CreateContext();
  void EnterFullscreen();
  void LeaveFullscreen();
  void ToggleFullscreen();
  void ReportFailure(const char* text);

  PlatformWindow* platform_ = nullptr;
  bool hasContext_ = false;
};

// The state every effect may assume at start: viewport, matrices, depth
// test, texturing, blend function, cull face, colours; clears the buffers.
void SetDefaultGLState(int width, int height);

// Screen space: (0, 0) at the top left to (640, 480) at the bottom right,
// whatever the window's real size; leaves the model-view matrix current.
void Set2DProjection();
