// A file saved in the page's memory file system, handed to the viewer as a
// download under its own name.
#include <emscripten.h>

#include "platform/SavedFile.h"

EM_JS(void, DownloadFile, (const char* path), {
  const name = UTF8ToString(path);
  let bytes;
  try {
    bytes = FS.readFile(name);
  } catch (e) {
    return;
  }
  const url = URL.createObjectURL(new Blob([bytes], {type: name.endsWith('.jpg') ? 'image/jpeg' : 'application/octet-stream'}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name.split('/').pop();
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
});

void OfferSavedFile(const char* path) {
  if (path && *path) DownloadFile(path);
}
