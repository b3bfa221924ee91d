#pragma once
// The program's main routine: window, effects, script, loading, playback,
// shutdown.
#include <memory>
#include <vector>

#include "core/Effect.h"

class GLWindow;

// Milliseconds into the timeline at which playback begins (command line).
extern int StartOffset;

// atoi of the command line: leading blanks, optional sign, digits; else 0.
int ParseStartOffset(const char* commandLine);

// Constructs the effects in their fixed order, each one Init'ed (and so
// registered) right after its construction.
std::vector<std::unique_ptr<Effect>> CreateEffects();

// Loads every effect that has events, a bounded share per call, drawing
// the loading screen in between; stops early when the window quits.
void LoadEffects(GLWindow& window);

// Plays the timeline against the wall clock from StartOffset until the frame
// at or past the last event's end, or until the window quits.
void PlayTimeline(GLWindow& window);

// Calls Free on every registered effect in registry order.
void FreeEffects();

// The whole run with the command line's options (core/CommandLine.h);
// returns the process exit status.
struct DemoOptions;
int DemoMain(const DemoOptions& options);
