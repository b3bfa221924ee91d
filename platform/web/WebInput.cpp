/*
 * Turns browser key and mouse callbacks into two bounded queues, which TakeWebKey and TakeWebMouse
 * empty oldest first. OnKeyDown and OnMouse fill them, and tell the browser by their return value
 * whether the event was used up. Whether Escape is held is tracked apart from the queue, so it can
 * be asked without taking a key. Nothing is gathered until StartWebInput has installed the
 * handlers.
 */
#include "platform/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// Where the launcher is drawn (the page's index.html makes it).
constexpr const char* kLauncherCanvas = "#launcher";
// A second press this soon, this close to the first, makes a double click.
constexpr double kDoubleClickMs = 500;
constexpr int kDoubleClickPixels = 4;
// Enough for any burst of input between two frames.
constexpr size_t kMaxQueued = 256;

std::deque<WebKey> keys;
std::deque<WebMouse> mice;
bool escapeDown = false;
// Far enough in the past that the first press does not count as a second one.
double lastPressMs = -1e9;
int lastPressX = 0, lastPressY = 0;

WebKeyCode CodeOf(const EmscriptenKeyboardEvent& event) {
  const char* key = event.key;
  if (!std::strcmp(key, "Escape")) return WebKeyCode::Escape;
  if (!std::strcmp(key, " ")) return WebKeyCode::Space;
  if (!std::strcmp(key, "Enter")) return WebKeyCode::Enter;
  if (!std::strcmp(key, "p") || !std::strcmp(key, "P")) return WebKeyCode::P;
  if (!std::strcmp(key, "r") || !std::strcmp(key, "R")) return WebKeyCode::R;
  if (!std::strcmp(key, "Home")) return WebKeyCode::Home;
  if (!std::strcmp(key, "ArrowLeft")) return WebKeyCode::Left;
  if (!std::strcmp(key, "ArrowRight")) return WebKeyCode::Right;
  if (!std::strcmp(key, "Tab")) return WebKeyCode::Tab;
  if (!std::strcmp(key, "ArrowUp")) return WebKeyCode::Up;
  if (!std::strcmp(key, "ArrowDown")) return WebKeyCode::Down;
  return WebKeyCode::Other;
}

EM_JS(int, LauncherShows, (), {
  const canvas = document.getElementById('launcher');
  return canvas && !canvas.hidden ? 1 : 0;
});

bool MovesLauncherFocus(WebKeyCode code) { return code == WebKeyCode::Tab || code == WebKeyCode::Up || code == WebKeyCode::Down; }

// EM_TRUE makes Emscripten call preventDefault, so the browser's own action for the key is held
// back; EM_FALSE leaves it alone.
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  WebKey key;
  key.code = CodeOf(*event);
  key.shift = event->shiftKey;
  key.alt = event->altKey;
  // Set ahead of the filters below, so it holds even when Ctrl is down or the queue is full.
  if (key.code == WebKeyCode::Escape) escapeDown = true;
  if (key.code == WebKeyCode::Other || event->ctrlKey || event->metaKey) return EM_FALSE;  // the browser's own
  if (MovesLauncherFocus(key.code) && !LauncherShows()) return EM_FALSE;
  // A held key is queued once, yet its repeats still return EM_TRUE, or holding Space would scroll
  // the page.
  if (!event->repeat && keys.size() < kMaxQueued) keys.push_back(key);
  return EM_TRUE;  // no scrolling on Space or the arrows
}

EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* event, void*) {
  if (CodeOf(*event) == WebKeyCode::Escape) escapeDown = false;
  return EM_FALSE;
}

// The event's position in the canvas' own pixels, whatever size the page shows it at.
EM_JS(int, LauncherPixel, (double cssOffset, int vertical), {
  const canvas = document.getElementById('launcher');
  if (!canvas) return Math.round(cssOffset);
  const shown = vertical ? canvas.clientHeight : canvas.clientWidth;
  const size = vertical ? canvas.height : canvas.width;
  return Math.round(shown > 0 ? cssOffset * size / shown : cssOffset);
});

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
  // A left press adds two entries, so the queue can end one above the limit.
  if (mice.size() >= kMaxQueued) return EM_FALSE;
  WebMouse mouse;
  mouse.x = LauncherPixel(event->targetX, 0);
  mouse.y = LauncherPixel(event->targetY, 1);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    mouse.kind = WebMouseKind::Move;
  } else {
    if (event->button != 0) return EM_FALSE;
    mouse.kind = WebMouseKind::LeftDown;
    double now = emscripten_get_now();
    bool near = std::abs(mouse.x - lastPressX) <= kDoubleClickPixels && std::abs(mouse.y - lastPressY) <= kDoubleClickPixels;
    // Presses at 1000 and 1300 ms, 3 pixels apart, give 2. The reset that follows makes a third at
    // 1400 ms a single click again.
    mouse.clicks = now - lastPressMs <= kDoubleClickMs && near ? 2 : 1;
    lastPressMs = mouse.clicks == 2 ? -1e9 : now;
    lastPressX = mouse.x;
    lastPressY = mouse.y;
    // The launcher takes a press where the pointer last moved to.
    WebMouse move = mouse;
    move.kind = WebMouseKind::Move;
    // Queued first, so that the position is in place when the press is taken.
    mice.push_back(move);
  }
  mice.push_back(mouse);
  return EM_TRUE;
}

}  // namespace

namespace {
bool started = false;

// Escape is cleared because its key-up can no longer arrive once the handlers are gone; left set,
// it would read as held in the next run.
void ForgetInput() {
  keys.clear();
  mice.clear();
  escapeDown = false;
  lastPressMs = -1e9;
}
}  // namespace

void StartWebInput() {
  // The launcher and the program's window both call this; the guard keeps the second call from
  // dropping input already queued.
  if (started) return;
  started = true;
  ForgetInput();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyUp);
  emscripten_set_mousemove_callback(kLauncherCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousedown_callback(kLauncherCanvas, nullptr, EM_FALSE, OnMouse);
}

// Tests plant this fault to see that they catch keys kept between runs.
EM_JS(int, KeysStayPlanted, (), { return String(Module.plantedFault).includes('keys stay between runs') ? 1 : 0; });

void StopWebInput() {
  if (!started || KeysStayPlanted()) return;
  started = false;
  // A null callback removes the handler set for that target and event.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousemove_callback(kLauncherCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(kLauncherCanvas, nullptr, EM_FALSE, nullptr);
  ForgetInput();
}

bool TakeWebKey(WebKey* key) {
  if (keys.empty()) return false;
  *key = keys.front();
  keys.pop_front();
  return true;
}

bool TakeWebMouse(WebMouse* mouse) {
  if (mice.empty()) return false;
  *mouse = mice.front();
  mice.pop_front();
  return true;
}

bool WebEscapeIsDown() { return escapeDown; }
