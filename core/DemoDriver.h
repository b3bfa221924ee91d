#pragma once
// Loading, playback and freeing of the registered effects, between the
// window's frames. The program itself (app/) wraps them into a run.
#include <vector>

#include "core/Effect.h"
#include "core/Timeline.h"

class GLWindow;

// Loads every effect that has events, a bounded share per call, drawing
// the loading screen in between; stops early when the window quits.
void LoadEffects(GLWindow& window);

// Plays the timeline against the wall clock from StartOffset until the frame
// at or past the last event's end, or until the window quits. For each
// time in shotTimes (ascending) the first frame drawn at or after it is
// written as a screenshot once the window shows it, read from the window's
// shown picture, and a line "Screenshot at T ms: NAME" on standard output
// gives the time it was drawn at.
void PlayTimeline(GLWindow& window, const std::vector<int>& shotTimes = {});

// Calls Free on every registered effect in registry order.
void FreeEffects();
