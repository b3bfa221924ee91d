#pragma once
// The thin layer between the application window and the operating system:
// one borderless, resizable window with an OpenGL context, its events,
// fullscreen (over the desktop's own mode, or an exact mode switch), the
// swap interval, the cursor and message boxes. Built on SDL2; nothing above
// this layer calls SDL for the window.

struct PlatformWindow;

enum class PlatformEventKind {
  Close, Escape, Space, AltEnter,
  // The authoring keys: P, Left / Right (with Shift the small step), Home, R.
  PauseKey, StepBack, StepForward, SmallStepBack, SmallStepForward, HomeKey, ReloadKey,
  Other
};

enum class PlatformStatus {
  Ok,
  NoDisplay,         // no display to open a window on
  PixelFormat,       // no window with the requested OpenGL pixel format
  RenderingContext,  // no OpenGL context could be made current
};

// SDL's video drivers that draw nowhere a user could see ("offscreen", "dummy").
bool IsInvisibleDriver(const char* driver);

// Starts the video subsystem and creates the hidden, resizable window at (0, 0).
// On failure returns null and says why in *status.
PlatformWindow* OpenPlatformWindow(const char* title, int width, int height, PlatformStatus* status);

// The kinds of context a window can have. Everything the program draws
// goes through OpenGL ES 3.0 (WebGL 2's API); the desktop compatibility
// context, with OpenGL 1.1's fixed pipeline, is for the tests that hold
// the drawing layer against that pipeline.
enum class GLContextKind { OpenGLES30, DesktopCompatibility };

// Makes a double-buffered context of that kind current on the window.
PlatformStatus CreatePlatformGLContext(PlatformWindow* window, GLContextKind kind);
void ReleasePlatformGLContext(PlatformWindow* window);
void DetachPlatformGLContext(PlatformWindow* window);
void AttachPlatformGLContext(PlatformWindow* window);

void ShowPlatformWindow(PlatformWindow* window);
void SetPlatformWindowTitle(PlatformWindow* window, const char* title);
void SetPlatformCursorVisible(bool visible);
void SwapPlatformBuffers(PlatformWindow* window);
// Waits for the next refresh as SwapPlatformBuffers does, presenting
// nothing, where the window goes on showing the picture presented last by
// itself: true then. False, at once, where it needs a present instead: a
// native window, whose picture an uncovering or a compositor may ask for
// again, and a page whose canvas is about to be fitted anew (which clears it).
bool WaitKeepingShownPicture(PlatformWindow* window);

// The size of the window's drawing area in pixels, as OpenGL sees it.
void GetPlatformDrawableSize(PlatformWindow* window, int* width, int* height);

// How buffer swaps wait for the screen's refresh.
enum class VsyncChoice {
  Adaptive,  // wait, but swap at once when a refresh was already missed
  On,        // always wait for the refresh
  Off,       // never wait
};

// With vsync wanted: adaptive, else on, else off, whichever the driver
// takes first; without it, off. Returns what was set. Needs the context.
VsyncChoice SetPlatformVsync(PlatformWindow* window, bool wanted);

// The refresh rate of the screen the window is on, in Hz; 0 when the
// window system does not say.
int PlatformRefreshRate(PlatformWindow* window);

// Reads what the window shows on the screen now, as the display server has
// it (not the OpenGL buffers): width × height pixels from (x, y), counted
// from the window's top left, RGB rows bottom row first, as glReadPixels
// gives them. False when the window system offers no such read (only X11
// does here).
bool ReadPlatformWindowPicture(PlatformWindow* window, int x, int y, int width, int height, unsigned char* rgb);

// Switches the display to width × height at the colour depth (0: any) and
// makes the window cover it; a switch the display refuses leaves the window
// as it is. Leaving restores the desktop mode and the window at (0, 0)
// with the given size. Entering tells whether the window is now full screen.
bool EnterPlatformFullscreen(PlatformWindow* window, int width, int height, int colorDepth);
// Makes the window cover the screen in the desktop's own mode, borderless,
// without any mode switch. Tells whether it did.
bool EnterPlatformDesktopFullscreen(PlatformWindow* window);
void LeavePlatformFullscreen(PlatformWindow* window, int width, int height);

// Takes the next pending event; false when none is waiting.
bool PollPlatformEvent(PlatformWindow* window, PlatformEventKind* kind);

// Shows an error to the user: always on stderr, and in a message box when
// a display is available.
void ShowPlatformError(PlatformWindow* window, const char* text, const char* caption);

void ClosePlatformWindow(PlatformWindow* window);
