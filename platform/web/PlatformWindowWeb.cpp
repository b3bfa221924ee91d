// The program's window in the page: the <canvas id="canvas"> of the page's
// index.html, which fills the page, with a WebGL 2 context (OpenGL ES 3.0).
// The canvas' drawing buffer follows its size on the page times the
// device's pixel ratio, so the picture is sharp on any screen. A buffer
// swap gives the browser control until its next animation frame: that is
// when the page shows what was drawn, and when its events, sound and
// downloads are handled (asyncify unwinds the program meanwhile).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "platform/PlatformWindow.h"
#include "platform/web/WebInput.h"

namespace {
constexpr const char* kCanvas = "#canvas";
}

struct PlatformWindow {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  bool fullscreenAsked = false;  // granted or not: leaving ends the browser's
};

bool IsInvisibleDriver(const char*) { return false; }

// Sizes the drawing buffer to the canvas' size on the page in device pixels.
EM_JS(void, FitCanvasToPage, (), {
  const canvas = document.getElementById('canvas');
  if (!canvas) return;
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
});

// Whether FitCanvasToPage would change the canvas' size (and so clear it).
EM_JS(int, CanvasNeedsFitting, (), {
  const canvas = document.getElementById('canvas');
  if (!canvas) return 0;
  const ratio = window.devicePixelRatio || 1;
  return canvas.width !== Math.max(1, Math.round(canvas.clientWidth * ratio)) ||
         canvas.height !== Math.max(1, Math.round(canvas.clientHeight * ratio));
});

EM_JS(int, ShowCanvas, (), {
  const canvas = document.getElementById('canvas');
  if (!canvas) return 0;
  canvas.hidden = false;
  if (Module.onCanvasShown) Module.onCanvasShown();
  return 1;
});

// Waits for the browser's next animation frame (or a moment, should
// animation frames not come), feeding the sound on both sides. A hidden tab
// draws nothing: the wait lasts until it shows again, while the sound pump
// plays the music on, in step with the clock; the first frame after is at
// the music's time.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
  if (Module.onFrame) Module.onFrame();
  if (Module.q2PumpAudio) Module.q2PumpAudio();
  // Tests plant this fault to see that they catch a hidden tab drawing.
  const waitsWhileHidden = !String(Module.plantedFault).includes('draws while hidden');
  await new Promise(resolve => {
    const wait = () => {
      if (document.hidden && waitsWhileHidden) {
        document.addEventListener('visibilitychange', wait, {once: true});
        return;
      }
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        if (document.hidden && waitsWhileHidden) wait();
        else resolve();
      };
      requestAnimationFrame(finish);
      setTimeout(finish, 100);
    };
    wait();
  });
  if (Module.q2PumpAudio) Module.q2PumpAudio();
});

EM_JS(void, SetPageTitle, (const char* title), { document.title = UTF8ToString(title); });

// The page knows it is fullscreen only once the browser says so
// (fullscreenchange). The program hides the cursor for fullscreen only: in
// the page it hides over the picture while the page is fullscreen, then.
EM_JS(void, FollowPageFullscreen, (), {
  if (Module.q2FollowsFullscreen) return;
  Module.q2FollowsFullscreen = true;
  const show = () => {
    const canvas = document.getElementById('canvas');
    if (canvas) canvas.style.cursor = document.fullscreenElement ? 'none' : "auto";
  };
  document.addEventListener('fullscreenchange', show);
  show();
});

// Asks for fullscreen; true only when the page is fullscreen already. The
// browser answers later, or refuses: the page follows its answer.
EM_JS(int, RequestPageFullscreen, (), {
  const element = document.getElementById('stage') || document.documentElement;
  if (document.fullscreenElement) return 1;
  if (element.requestFullscreen) element.requestFullscreen().catch(() => {});
  return 0;
});

EM_JS(void, ExitPageFullscreen, (), {
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
});

EM_JS(void, TogglePageFullscreen, (), {
  if (Module.toggleFullscreen) Module.toggleFullscreen();
});

EM_JS(void, ShowPageError, (const char* caption, const char* text), {
  if (Module.showError) Module.showError(UTF8ToString(caption), UTF8ToString(text));
});

PlatformWindow* OpenPlatformWindow(const char*, int, int, PlatformStatus* status) {
  if (!ShowCanvas()) {
    *status = PlatformStatus::NoDisplay;
    return nullptr;
  }
  StartWebInput();
  FitCanvasToPage();
  *status = PlatformStatus::Ok;
  return new PlatformWindow;
}

PlatformStatus CreatePlatformGLContext(PlatformWindow* window, GLContextKind kind) {
  if (kind != GLContextKind::OpenGLES30) return PlatformStatus::RenderingContext;  // WebGL has no fixed pipeline
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_TRUE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  window->context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (window->context <= 0) {
    window->context = 0;
    return PlatformStatus::RenderingContext;
  }
  if (emscripten_webgl_make_context_current(window->context) != EMSCRIPTEN_RESULT_SUCCESS)
    return PlatformStatus::RenderingContext;
  return PlatformStatus::Ok;
}

void ReleasePlatformGLContext(PlatformWindow* window) {
  if (!window || !window->context) return;
  emscripten_webgl_make_context_current(0);
  emscripten_webgl_destroy_context(window->context);
  window->context = 0;
}

void DetachPlatformGLContext(PlatformWindow* window) {
  if (window->context) emscripten_webgl_make_context_current(0);
}

void AttachPlatformGLContext(PlatformWindow* window) {
  if (window->context) emscripten_webgl_make_context_current(window->context);
}

void ShowPlatformWindow(PlatformWindow*) { ShowCanvas(); }

void SetPlatformWindowTitle(PlatformWindow*, const char* title) { SetPageTitle(title); }

void SetPlatformCursorVisible(bool) { FollowPageFullscreen(); }

void SwapPlatformBuffers(PlatformWindow*) {
  WaitForAnimationFrame();
  FitCanvasToPage();
}

// A canvas that nothing draws into during an animation frame is not
// composited anew: the page goes on showing its last picture.
bool WaitKeepingShownPicture(PlatformWindow*) {
  if (CanvasNeedsFitting()) return false;
  WaitForAnimationFrame();
  return true;
}

void GetPlatformDrawableSize(PlatformWindow*, int* width, int* height) {
  emscripten_get_canvas_element_size(kCanvas, width, height);
}

// Animation frames come with the screen's refresh: that is vsync.
VsyncChoice SetPlatformVsync(PlatformWindow*, bool) { return VsyncChoice::On; }

int PlatformRefreshRate(PlatformWindow*) { return 0; }

bool ReadPlatformWindowPicture(PlatformWindow*, int, int, int, int, unsigned char*) { return false; }

// A page cannot change the screen's mode: both kinds of fullscreen are the
// browser's, over the page's picture area, which keeps the aspect itself.
bool EnterPlatformFullscreen(PlatformWindow* window, int, int, int) { return EnterPlatformDesktopFullscreen(window); }

bool EnterPlatformDesktopFullscreen(PlatformWindow* window) {
  window->fullscreenAsked = true;
  return RequestPageFullscreen() != 0;
}

void LeavePlatformFullscreen(PlatformWindow* window, int, int) {
  if (window->fullscreenAsked) ExitPageFullscreen();
  window->fullscreenAsked = false;
}

bool PollPlatformEvent(PlatformWindow*, PlatformEventKind* kind) {
  WebKey key;
  if (!TakeWebKey(&key)) return false;
  switch (key.code) {
    case WebKeyCode::Enter:
      // The page's fullscreen follows the browser's answer, not the program's wish.
      if (key.alt) TogglePageFullscreen();
      *kind = PlatformEventKind::Other;
      break;
    case WebKeyCode::Escape: *kind = PlatformEventKind::Escape; break;
    case WebKeyCode::Space: *kind = PlatformEventKind::Space; break;
    case WebKeyCode::P: *kind = PlatformEventKind::PauseKey; break;
    case WebKeyCode::R: *kind = PlatformEventKind::ReloadKey; break;
    case WebKeyCode::Home: *kind = PlatformEventKind::HomeKey; break;
    case WebKeyCode::Left: *kind = key.shift ? PlatformEventKind::SmallStepBack : PlatformEventKind::StepBack; break;
    case WebKeyCode::Right:
      *kind = key.shift ? PlatformEventKind::SmallStepForward : PlatformEventKind::StepForward;
      break;
    case WebKeyCode::Tab: case WebKeyCode::Up: case WebKeyCode::Down:  // the launcher's
    case WebKeyCode::Other: *kind = PlatformEventKind::Other; break;
  }
  if (key.alt && key.code != WebKeyCode::Enter) *kind = PlatformEventKind::Other;
  return true;
}

void ShowPlatformError(PlatformWindow*, const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  ShowPageError(caption, text);
}

void ClosePlatformWindow(PlatformWindow* window) {
  if (!window) return;
  ReleasePlatformGLContext(window);
  LeavePlatformFullscreen(window, 0, 0);
  StopWebInput();
  delete window;
}
