#pragma once
// Where playback begins on the timeline. The program sets it from its command
// line; the driver and the music channel start from it.

// Milliseconds into the timeline at which playback begins (command line).
extern int StartOffset;

// atoi of the command line: leading blanks, optional sign, digits; else 0.
int ParseStartOffset(const char* commandLine);
