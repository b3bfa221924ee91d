/*
 * Reads the start offset from the command line; null gives 0.
 */
#include "core/Timeline.h"

#include <cstdlib>

int StartOffset = 0;

int ParseStartOffset(const char* commandLine) { return commandLine ? std::atoi(commandLine) : 0; }
