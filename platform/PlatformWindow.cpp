/*
 * Runs the program's OpenGL window on SDL2, with a direct X11 path for reading back its pixels.
 * The window is opened hidden, given its context in a second step, and shown by a separate call.
 * The functions share a PlatformWindow, whose context pointer and fullscreen flag tell later calls
 * what there is to undo. Events are taken from SDL's queue one at a time and reduced to a single
 * kind. Closing releases the context, fullscreen, the window and the hold on the video subsystem,
 * in that order.
 */
#include "platform/PlatformWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// `context` is null before creation and after release, but stays set while merely detached.
// `fullscreen` is raised only once SDL has accepted the change.
struct PlatformWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullscreen = false;
};

// A null name, which SDL gives when no video driver is running, counts as not invisible.
bool IsInvisibleDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

namespace {

// SDL falls back to a driver that draws nowhere when there is no display.
// The demo must not play invisibly, so such a driver is only accepted when
// it was asked for by name (tests and tools do that).

bool InvisibleDriverWasRequested(const char* driver) {
  // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset, the same
  // driver is refused.
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && SDL_strcasecmp(wanted, driver) == 0;
}

}  // namespace

PlatformWindow* OpenPlatformWindow(const char* title, int width, int height, PlatformStatus* status) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *status = PlatformStatus::NoDisplay;
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // The first test also guarantees a non-null name for the second.
  if (IsInvisibleDriver(driver) && !InvisibleDriverWasRequested(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *status = PlatformStatus::NoDisplay;
    return nullptr;
  }
  SDL_DisableScreenSaver();

  // SDL picks the window's pixel format from these when the window is created, so they come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  auto* result = new PlatformWindow;
  result->window = SDL_CreateWindow(title, 0, 0, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN |
                                        SDL_WINDOW_RESIZABLE);
  if (!result->window) {
    delete result;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *status = PlatformStatus::PixelFormat;
    return nullptr;
  }
  *status = PlatformStatus::Ok;
  return result;
}

// Freed heap that may stay in the process before it goes back to the
// system. Mesa's software renderer allocates and frees large blocks while
// drawing, thousands of times a frame when an effect switches polygon modes
// between quads; returned each time, the memory came back page fault by page
// fault, which took most of the tunnel's frame time.
constexpr int kHeapTrimThreshold = 256 << 20;

PlatformStatus CreatePlatformGLContext(PlatformWindow* window, GLContextKind kind) {
  // Applies to the whole process's heap, not just to the renderer; 256 << 20 is 268,435,456 bytes.
  mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
  // SDL_GL_CreateContext reads these attributes, so they must be set before it.
  if (kind == GLContextKind::OpenGLES30) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  }
  window->context = SDL_GL_CreateContext(window->window);
  if (!window->context) return PlatformStatus::RenderingContext;
  // On failure the context stays in the window, where ReleasePlatformGLContext or
  // ClosePlatformWindow will still delete it.
  if (SDL_GL_MakeCurrent(window->window, window->context) != 0) return PlatformStatus::RenderingContext;
  SDL_GL_SetSwapInterval(0);  // until SetPlatformVsync says otherwise
  return PlatformStatus::Ok;
}

// Gives 0 when the rate is unknown, so callers must check before dividing by it.
int PlatformRefreshRate(PlatformWindow* window) {
  SDL_DisplayMode mode{};
  if (!window || !window->window || SDL_GetWindowDisplayMode(window->window, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

// The swap interval belongs to the current context, so this must run on the thread that has it
// current. The result names what the driver accepted, which may be less than was wanted.
VsyncChoice SetPlatformVsync(PlatformWindow* window, bool wanted) {
  if (!window || !window->context) return VsyncChoice::Off;
  if (wanted) {
    // -1 asks for adaptive sync, where a frame that misses its refresh is shown at once instead of
    // waiting for the next. Drivers without it refuse, and plain sync is tried.
    if (SDL_GL_SetSwapInterval(-1) == 0) return VsyncChoice::Adaptive;
    if (SDL_GL_SetSwapInterval(1) == 0) return VsyncChoice::On;
  }
  SDL_GL_SetSwapInterval(0);
  return VsyncChoice::Off;
}

void GetPlatformDrawableSize(PlatformWindow* window, int* width, int* height) {
  // Measured in pixels, which can differ from the window's size on a high-density display.
  SDL_GL_GetDrawableSize(window->window, width, height);
}

void ReleasePlatformGLContext(PlatformWindow* window) {
  if (!window || !window->context) return;
  SDL_GL_MakeCurrent(window->window, nullptr);
  SDL_GL_DeleteContext(window->context);
  // Cleared so that a second release, such as the one in ClosePlatformWindow, does nothing.
  window->context = nullptr;
}

// A context can be current on one thread at a time: the thread holding it detaches before another
// attaches. The context itself lives on.
void DetachPlatformGLContext(PlatformWindow* window) {
  if (window->context) SDL_GL_MakeCurrent(window->window, nullptr);
}

void AttachPlatformGLContext(PlatformWindow* window) {
  if (window->context) SDL_GL_MakeCurrent(window->window, window->context);
}

void ShowPlatformWindow(PlatformWindow* window) {
  SDL_ShowWindow(window->window);
  SDL_RaiseWindow(window->window);
}

void SetPlatformCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SwapPlatformBuffers(PlatformWindow* window) { SDL_GL_SwapWindow(window->window); }

// Answers false at once, without waiting or looking at the window.
bool WaitKeepingShownPicture(PlatformWindow*) { return false; }

bool EnterPlatformFullscreen(PlatformWindow* window, int width, int height, int colorDepth) {
  int display = SDL_GetWindowDisplayIndex(window->window);
  if (display < 0) display = 0;
  // Only an exact width × height mode counts; prefer the asked depth.
  SDL_DisplayMode chosen{};
  bool found = false;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
    // A colorDepth of 0 accepts any depth. SDL counts only the bits that carry colour, so a mode
    // with four bytes per pixel and one unused reports 24; a request for 32 accepts it.
    bool depthMatches = colorDepth == 0 || static_cast<int>(SDL_BITSPERPIXEL(mode.format)) == colorDepth ||
                        (colorDepth == 32 && SDL_BITSPERPIXEL(mode.format) == 24);
    // The first mode of the right size is kept as a fallback, and a later one with the right depth
    // replaces it and ends the search. Asked for 16 bits among modes of 24 and 16, the 24 is held
    // first and the 16 wins; with only the 24, that is used.
    if (!found || depthMatches) {
      chosen = mode;
      found = true;
      if (depthMatches) break;
    }
  }
  if (!found) return false;  // refused: the window stays as it is
  // The mode is set first because the switch to SDL_WINDOW_FULLSCREEN uses it.
  if (SDL_SetWindowDisplayMode(window->window, &chosen) != 0) return false;
  if (SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN) == 0) window->fullscreen = true;
  return window->fullscreen;
}

bool EnterPlatformDesktopFullscreen(PlatformWindow* window) {
  // Without a window manager the fullscreen state changes nothing on X11:
  // the window is laid over the whole display first, which also fills the
  // screen there.
  int display = SDL_GetWindowDisplayIndex(window->window);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
    // Bounds are in desktop coordinates: a second display to the right of a 1920-wide one starts
    // at x = 1920, not 0.
    SDL_SetWindowPosition(window->window, bounds.x, bounds.y);
    SDL_SetWindowSize(window->window, bounds.w, bounds.h);
  }
  window->fullscreen = SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  return window->fullscreen;
}

void LeavePlatformFullscreen(PlatformWindow* window, int width, int height) {
  // Fullscreen is left first, so that the size and position below apply to the ordinary window.
  if (window->fullscreen) SDL_SetWindowFullscreen(window->window, 0);
  window->fullscreen = false;
  SDL_SetWindowSize(window->window, width, height);
  SDL_SetWindowPosition(window->window, 0, 0);
}

namespace {

// Shift changes only the arrow keys, from a step to a small step; the other keys ignore it.
PlatformEventKind AuthoringKey(SDL_Keycode key, bool shift) {
  switch (key) {
    case SDLK_p: return PlatformEventKind::PauseKey;
    case SDLK_r: return PlatformEventKind::ReloadKey;
    case SDLK_HOME: return PlatformEventKind::HomeKey;
    case SDLK_LEFT: return shift ? PlatformEventKind::SmallStepBack : PlatformEventKind::StepBack;
    case SDLK_RIGHT: return shift ? PlatformEventKind::SmallStepForward : PlatformEventKind::StepForward;
    default: return PlatformEventKind::Other;
  }
}

}  // namespace

void SetPlatformWindowTitle(PlatformWindow* window, const char* title) {
  if (window && window->window) SDL_SetWindowTitle(window->window, title);
}

// Returns true for each event taken, with kind Other when it means nothing here, so callers loop
// until false. Auto-repeats are not filtered out: a held arrow key keeps stepping.
bool PollPlatformEvent(PlatformWindow* window, PlatformEventKind* kind) {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  *kind = PlatformEventKind::Other;
  switch (event.type) {
    case SDL_QUIT:
      *kind = PlatformEventKind::Close;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
          event.window.windowID == SDL_GetWindowID(window->window))
        *kind = PlatformEventKind::Close;
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode key = event.key.keysym.sym;
      bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      // Alt is tested first, so Alt with Escape or Space comes out as Other and not as the plain
      // key.
      if (alt) {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) *kind = PlatformEventKind::AltEnter;
      } else if (key == SDLK_ESCAPE) {
        *kind = PlatformEventKind::Escape;
      } else if (key == SDLK_SPACE) {
        *kind = PlatformEventKind::Space;
      } else {
        *kind = AuthoringKey(key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

void ShowPlatformError(PlatformWindow* window, const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  // The text has already gone to stderr; the box is added only where somebody could see and
  // dismiss it. A null window gives a box without a parent.
  if (SDL_WasInit(SDL_INIT_VIDEO) && !IsInvisibleDriver(SDL_GetCurrentVideoDriver()))
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window ? window->window : nullptr);
}

void ClosePlatformWindow(PlatformWindow* window) {
  if (!window) return;
  // The context goes while its window still exists, since releasing it needs both.
  ReleasePlatformGLContext(window);
  if (window->fullscreen) SDL_SetWindowFullscreen(window->window, 0);
  SDL_DestroyWindow(window->window);
  delete window;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Fills `rgb` with width × height × 3 bytes, red, green, blue, with the bottom row first and no
// gaps between rows. False when the window is not an X11 one or the rectangle does not fit inside
// it.
bool ReadPlatformWindowPicture(PlatformWindow* window, int x, int y, int width, int height, unsigned char* rgb) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before SDL_GetWindowWMInfo and refuses the query
  // otherwise.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window->window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // A rectangle beyond the window would be an X error, which ends the program.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) || x < 0 || y < 0 ||
      x + width > attributes.width || y + height > attributes.height)
    return false;
  XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  // The masks say where each channel sits in a pixel value.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    // Without this exit the loop below would search for a set bit for ever.
    if (mask == 0) return static_cast<unsigned char>(0);
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long top = mask >> shift;
    // Scales the channel to 0-255 whatever its width. With mask 0xF800 the shift is 11 and top is
    // 31, so a stored 31 gives 255 and 16 gives 131.
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
  };
  for (int row = 0; row < height; ++row) {
    // X11 delivers the top row first, so the order is turned round: at height 480, row 0 is
    // written as row 479.
    unsigned char* out = rgb + static_cast<size_t>(height - 1 - row) * width * 3;
    for (int column = 0; column < width; ++column) {
      unsigned long pixel = XGetPixel(image, column, row);
      out[3 * column + 0] = channel(pixel, image->red_mask);
      out[3 * column + 1] = channel(pixel, image->green_mask);
      out[3 * column + 2] = channel(pixel, image->blue_mask);
    }
  }
  // Frees the pixel data along with the image structure.
  XDestroyImage(image);
  return true;
}
