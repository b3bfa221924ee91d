/*
 * Shows a picture drawn in software: the caller draws into a BGR24 surface held in memory, and
 * presenting copies it to the window's own surface. Opening takes a hold on SDL's video subsystem
 * and closing gives it back, so a successful open is paired with one close. Events are taken one
 * per call and translated, and taking them also keeps the Escape key's state current.
 */
#include "platform/PictureWindow.h"

#include <SDL.h>

#include "platform/PlatformWindow.h"

// Either pointer can be null only while opening fails; ClosePictureWindow copes with that.
struct PictureWindow {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // blue, green, red bytes: SDL's BGR24
};

namespace {

// The key a press names, false for one the window does not report.
bool PictureKeyOf(SDL_Keycode code, PictureWindowKey* key) {
  switch (code) {
    case SDLK_TAB: *key = PictureWindowKey::Tab; return true;
    case SDLK_UP: *key = PictureWindowKey::Up; return true;
    case SDLK_DOWN: *key = PictureWindowKey::Down; return true;
    case SDLK_LEFT: *key = PictureWindowKey::Left; return true;
    case SDLK_RIGHT: *key = PictureWindowKey::Right; return true;
    case SDLK_SPACE: *key = PictureWindowKey::Space; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *key = PictureWindowKey::Enter; return true;
    default: return false;
  }
}

}  // namespace

PictureWindow* OpenPictureWindow(const char* title, int width, int height, const char** reason) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *reason = "no display";
    return nullptr;
  }
  if (IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
    // Nobody could click it: it would wait for ever.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *reason = "no visible display";
    return nullptr;
  }

  // Preset to the window's own size, so if the bounds cannot be read the window lands at 0, 0. On
  // a 1920 × 1080 screen at the origin, a 640 × 480 window goes to 640, 300.
  SDL_Rect screen{0, 0, width, height};
  SDL_GetDisplayBounds(0, &screen);
  int x = screen.x + (screen.w - width) / 2;
  int y = screen.y + (screen.h - height) / 2;

  auto* result = new PictureWindow;
  result->window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  result->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24);
  // One test serves both creations, since closing frees whichever of the two was made.
  if (!result->window || !result->surface) {
    *reason = SDL_GetError();
    ClosePictureWindow(result);
    return nullptr;
  }
  SDL_RaiseWindow(result->window);
  SDL_PumpEvents();
  SDL_SetWindowInputFocus(result->window);
  return result;
}

// The pixels belong to the window and stay valid until it is closed.
PictureSurface PictureWindowSurface(PictureWindow* window) {
  PictureSurface surface;
  surface.pixels = static_cast<unsigned char*>(window->surface->pixels);
  surface.width = window->surface->w;
  surface.height = window->surface->h;
  surface.pitch = window->surface->pitch;
  return surface;
}

void PresentPictureWindow(PictureWindow* window) {
  // The window's own surface is fetched anew each time: the system may
  // replace it (after an exposure or a mode change).
  SDL_Surface* shown = SDL_GetWindowSurface(window->window);
  if (!shown) return;
  // The blit also converts from BGR24 to the format the window uses.
  SDL_BlitSurface(window->surface, nullptr, shown, nullptr);
  SDL_UpdateWindowSurface(window->window);
}

// True means an event was taken, even one reported as Other, so a caller drains the queue by
// calling until false.
bool PollPictureWindowEvent(PictureWindow* window, PictureWindowEvent* event) {
  SDL_Event sdl;
  if (!SDL_PollEvent(&sdl)) return false;
  *event = PictureWindowEvent();
  Uint32 id = SDL_GetWindowID(window->window);
  switch (sdl.type) {
    case SDL_QUIT:
      event->kind = PictureWindowEventKind::Close;
      break;
    case SDL_WINDOWEVENT:
      // Another window's close request comes out as Other.
      if (sdl.window.windowID == id && sdl.window.event == SDL_WINDOWEVENT_CLOSE)
        event->kind = PictureWindowEventKind::Close;
      break;
    case SDL_KEYDOWN:
      // Tested before the repeat check, so a held Escape is reported again on its auto-repeats.
      if (sdl.key.keysym.sym == SDLK_ESCAPE) {
        event->kind = PictureWindowEventKind::Escape;
      } else if (!sdl.key.repeat && PictureKeyOf(sdl.key.keysym.sym, &event->key)) {
        event->kind = PictureWindowEventKind::Key;
        event->shift = (sdl.key.keysym.mod & KMOD_SHIFT) != 0;
      }
      break;
    case SDL_MOUSEMOTION:
      if (sdl.motion.windowID == id) {
        event->kind = PictureWindowEventKind::MouseMove;
        event->x = sdl.motion.x;
        event->y = sdl.motion.y;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (sdl.button.windowID == id && sdl.button.button == SDL_BUTTON_LEFT)
      {
        event->kind = PictureWindowEventKind::LeftButtonDown;
        event->clicks = sdl.button.clicks;
      }
      break;
    default:
      break;
  }
  return true;
}

bool PictureWindowEscapeIsDown() {
  // SDL updates this array as it gathers events, so a loop that waits on it must keep polling. It
  // is indexed by scancode, the key's position, whereas the event code compares keycodes.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return keys && keys[SDL_SCANCODE_ESCAPE];
}

void ClosePictureWindow(PictureWindow* window) {
  if (!window) return;
  if (window->surface) SDL_FreeSurface(window->surface);
  if (window->window) SDL_DestroyWindow(window->window);
  delete window;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
