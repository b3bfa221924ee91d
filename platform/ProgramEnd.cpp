/*
 * Ignores the status and returns at once, with no effect.
 */
#include "platform/ProgramEnd.h"

void AnnounceProgramEnd(int) {}
