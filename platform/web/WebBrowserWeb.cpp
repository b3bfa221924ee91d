// Links open in a new tab of the viewer's own browser.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/WebBrowser.h"

// With 'noopener' the browser tells nothing of the new tab, not even
// whether it opened.
EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

bool OpenInWebBrowser(const char* url) {
  // Only web addresses: a link is never a way to run anything else.
  if (!url || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) {
    std::fprintf(stderr, "cannot open %s: not a web address\n", url ? url : "(none)");
    return false;
  }
  OpenInNewTab(url);
  return true;
}
