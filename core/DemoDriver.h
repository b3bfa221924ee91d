#pragma once
// Loading, playback and freeing of the registered effects, between the
// window's frames. The program itself (app/) wraps them into a run.
#include "core/Effect.h"
#include "core/Timeline.h"

class GLWindow;

// Loads every effect that has events, a bounded share per call, drawing
// the loading screen in between; stops early when the window quits.
void LoadEffects(GLWindow& window);

// Plays the timeline against the wall clock from StartOffset until the frame
// at or past the last event's end, or until the window quits.
void PlayTimeline(GLWindow& window);

// Calls Free on every registered effect in registry order.
void FreeEffects();
