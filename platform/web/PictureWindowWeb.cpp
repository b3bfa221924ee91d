// The launcher's window in the page: the <canvas id="launcher"> of the
// page's index.html, sized to the picture and shown in the middle of the
// page; the surface is copied into it at every present.
#include <emscripten.h>

#include <cstdlib>

#include "platform/PictureWindow.h"
#include "platform/web/WebInput.h"

struct PictureWindow {
  // The window owns the pixels: OpenPictureWindow allocates them and ClosePictureWindow frees
  // them.
  PictureSurface surface;
};

// Gives 0 when the page lacks the element, which makes OpenPictureWindow fail before it allocates
// anything. Assigning a canvas' width or height also clears it.
EM_JS(int, ShowLauncherCanvas, (int width, int height), {
  const canvas = document.getElementById('launcher');
  if (!canvas) return 0;
  canvas.width = width;
  canvas.height = height;
  canvas.hidden = false;
  if (Module.onLauncherShown) Module.onLauncherShown();
  return 1;
});

EM_JS(void, CopyToLauncherCanvas, (const unsigned char* bgr, int width, int height, int pitch), {
  const canvas = document.getElementById('launcher');
  if (!canvas) return;
  const context = canvas.getContext('2d');
  const picture = context.createImageData(width, height);
  const rgba = picture.data;
  for (let y = 0; y < height; ++y) {
    // Source rows lie pitch bytes apart with 3 bytes a pixel, while the page's rows are packed
    // with 4: at width 100 and pitch 300, row 2 is read from bgr + 600 and written from byte 800.
    let from = bgr + y * pitch;
    let to = y * width * 4;
    for (let x = 0; x < width; ++x, from += 3, to += 4) {
      rgba[to] = HEAPU8[from + 2];
      rgba[to + 1] = HEAPU8[from + 1];
      rgba[to + 2] = HEAPU8[from];
      // createImageData starts fully transparent, so without this the picture would not be seen.
      rgba[to + 3] = 255;
    }
  }
  context.putImageData(picture, 0, 0);
});

EM_JS(void, HideLauncherCanvas, (), {
  const canvas = document.getElementById('launcher');
  if (canvas) canvas.hidden = true;
});

PictureWindow* OpenPictureWindow(const char*, int width, int height, const char** reason) {
  if (width <= 0 || height <= 0 || !ShowLauncherCanvas(width, height)) {
    if (reason) *reason = "the page has no launcher canvas";
    return nullptr;
  }
  // Comes after the canvas check, so a failed open installs no handlers.
  StartWebInput();
  auto* window = new PictureWindow();
  window->surface.width = width;
  window->surface.height = height;
  window->surface.pitch = width * 3;
  // Zeroed, so the picture is black until drawn into. The cast comes first to have the product
  // computed as size_t.
  window->surface.pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(width) * height, 3));
  return window;
}

// The copy shares its pixels pointer with the window: drawing through it changes what the next
// present shows, and it must not be used after ClosePictureWindow.
PictureSurface PictureWindowSurface(PictureWindow* window) { return window->surface; }

void PresentPictureWindow(PictureWindow* window) {
  const PictureSurface& s = window->surface;
  CopyToLauncherCanvas(s.pixels, s.width, s.height, s.pitch);
}

namespace {

// The launcher's key a page key names, false for one it does not take.
bool PictureKeyOf(WebKeyCode code, PictureWindowKey* key) {
  switch (code) {
    case WebKeyCode::Tab: *key = PictureWindowKey::Tab; return true;
    case WebKeyCode::Up: *key = PictureWindowKey::Up; return true;
    case WebKeyCode::Down: *key = PictureWindowKey::Down; return true;
    case WebKeyCode::Left: *key = PictureWindowKey::Left; return true;
    case WebKeyCode::Right: *key = PictureWindowKey::Right; return true;
    case WebKeyCode::Space: *key = PictureWindowKey::Space; return true;
    case WebKeyCode::Enter: *key = PictureWindowKey::Enter; return true;
    default: return false;
  }
}

}  // namespace

// Pending keys go before any mouse event, whichever came first. Keys the launcher has no use for,
// such as P or Home, are taken off the queue and dropped, and the loop goes on to the next.
bool PollPictureWindowEvent(PictureWindow*, PictureWindowEvent* event) {
  WebKey key;
  while (TakeWebKey(&key)) {
    *event = PictureWindowEvent();
    if (key.code == WebKeyCode::Escape) {
      event->kind = PictureWindowEventKind::Escape;
      return true;
    }
    if (PictureKeyOf(key.code, &event->key)) {
      event->kind = PictureWindowEventKind::Key;
      event->shift = key.shift;
      return true;
    }
  }
  WebMouse mouse;
  if (!TakeWebMouse(&mouse)) return false;
  *event = PictureWindowEvent();
  event->kind = mouse.kind == WebMouseKind::Move ? PictureWindowEventKind::MouseMove
                                                 : PictureWindowEventKind::LeftButtonDown;
  event->x = mouse.x;
  event->y = mouse.y;
  event->clicks = mouse.clicks;
  return true;
}

bool PictureWindowEscapeIsDown() { return WebEscapeIsDown(); }

// Leaves the input handlers installed; ClosePlatformWindow and AnnounceProgramEnd call
// StopWebInput.
void ClosePictureWindow(PictureWindow* window) {
  if (!window) return;
  HideLauncherCanvas();
  std::free(window->surface.pixels);
  delete window;
}
