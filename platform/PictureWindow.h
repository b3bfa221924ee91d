#pragma once
// A small borderless window that shows a picture drawn in software: centred
// on the screen, kept off the taskbar where the system allows, holding a
// surface of blue-green-red bytes that the caller draws into and presents.
// Built on SDL2 (a software surface blitted to the window); the launcher
// uses it before the OpenGL window exists.

struct PictureWindow;

// Pixels stored blue, green, red, three bytes each; rows top-down, each row
// `pitch` bytes long (at least 3 × width; the system may pad it).
struct PictureSurface {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

enum class PictureWindowEventKind { Close, Escape, Key, MouseMove, LeftButtonDown, Other };

// The keys a Key event names (Escape has its own event; auto-repeats of a
// held key are not reported).
enum class PictureWindowKey { Tab, Up, Down, Left, Right, Space, Enter };

struct PictureWindowEvent {
  PictureWindowEventKind kind = PictureWindowEventKind::Other;
  int x = 0, y = 0;  // pointer position in the window, for MouseMove
  int clicks = 1;    // for LeftButtonDown: 2 for the second press of a double click
  PictureWindowKey key = PictureWindowKey::Tab;  // for Key
  bool shift = false;                            // for Key: Shift was held
};

// Opens the window at ((screen width - width) / 2, (screen height - height) / 2)
// and shows it. Null when there is no display a user could see (no display,
// or SDL's off-screen and dummy drivers) or the window cannot be made; then
// *reason says why.
PictureWindow* OpenPictureWindow(const char* title, int width, int height, const char** reason);

// The surface to draw into; its content is shown by PresentPictureWindow.
PictureSurface PictureWindowSurface(PictureWindow* window);
void PresentPictureWindow(PictureWindow* window);

// Takes the next pending event; false when none is waiting.
bool PollPictureWindowEvent(PictureWindow* window, PictureWindowEvent* event);

// Whether the Escape key is held down now (as far as the events taken tell).
bool PictureWindowEscapeIsDown();

void ClosePictureWindow(PictureWindow* window);
