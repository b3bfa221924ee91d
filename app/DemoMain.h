#pragma once
// The program: its effect table and its whole run.
#include <memory>
#include <vector>

#include "core/Effect.h"

// Constructs the effects in their fixed order, each one Init'ed (and so
// registered) right after its construction. The one place that knows every
// effect.
std::vector<std::unique_ptr<Effect>> CreateEffects();

// The whole run with the command line's options (app/CommandLine.h): window
// (after the launcher unless the options skip it), effects, script, loading,
// playback, shutdown; returns the process exit status.
struct DemoOptions;
int DemoMain(const DemoOptions& options);
