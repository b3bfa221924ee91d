/*
 * Passes the address to SDL and reports failure on stderr; builds with SDL before 2.0.14 always
 * fail.
 */
#include "platform/WebBrowser.h"

#include <SDL.h>

#include <cstdio>

bool OpenInWebBrowser(const char* url) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
  if (SDL_OpenURL(url) == 0) return true;
  std::fprintf(stderr, "cannot open %s: %s\n", url, SDL_GetError());
#else
  std::fprintf(stderr, "cannot open %s: this SDL is older than 2.0.14\n", url);
#endif
  return false;
}
