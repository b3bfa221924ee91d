#include <emscripten.h>

#include "platform/ProgramEnd.h"

EM_JS(void, TellPageProgramEnded, (int status), {
  if (Module.onProgramEnd) Module.onProgramEnd(status);
});

void AnnounceProgramEnd(int exitStatus) { TellPageProgramEnded(exitStatus); }
