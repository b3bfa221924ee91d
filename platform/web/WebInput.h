#pragma once
// The page's keys and mouse, gathered by the browser's event handlers
// (which run while the program gives the browser control) into queues that
// the web windows take from. Keys come from the whole page; the mouse from
// the launcher's canvas, in its pixels. Tab and the up and down arrows are
// taken only while the launcher shows (it moves its focus with them);
// otherwise they are the browser's own.

enum class WebKeyCode { Escape, Space, Enter, P, R, Home, Left, Right, Tab, Up, Down, Other };

struct WebKey {
  WebKeyCode code = WebKeyCode::Other;
  bool shift = false;
  bool alt = false;
};

enum class WebMouseKind { Move, LeftDown };

struct WebMouse {
  WebMouseKind kind = WebMouseKind::Move;
  int x = 0, y = 0;
  int clicks = 1;  // 2 for the second press of a double click
};

// Installs the handlers; later calls do nothing until StopWebInput.
void StartWebInput();
// Removes them and forgets what they gathered, when the program's window
// closes or the program ends: between runs the page's own buttons take
// Enter and Space, and no key of one run reaches the next.
void StopWebInput();

// Take the oldest pending key press or launcher mouse event; false when none.
bool TakeWebKey(WebKey* key);
bool TakeWebMouse(WebMouse* mouse);

// Whether Escape is held down now.
bool WebEscapeIsDown();
