/*
 * Ends a run: stops the input handlers, then gives the page the exit status.
 */
#include <emscripten.h>

#include "platform/ProgramEnd.h"
#include "platform/web/WebInput.h"

EM_JS(void, TellPageProgramEnded, (int status), {
  if (Module.onProgramEnd) Module.onProgramEnd(status);
});

void AnnounceProgramEnd(int exitStatus) {
  StopWebInput();
  TellPageProgramEnded(exitStatus);
}
