#pragma once
// Loading, playback and freeing of the registered effects, between the
// window's frames. The program itself (app/) wraps them into a run.
#include <vector>

#include "core/Effect.h"
#include "core/Timeline.h"

class GLWindow;

// When the loading screen (core/LoadingScreen.h) reaches the screen.
enum class LoadingScreenShow {
  // A loading frame after every share of the loading, presented before the
  // next share: the demo's start.
  EveryShare,
  // Only once the loading has taken longer than kQuickLoadMs, and then at
  // most one frame every kLoadingFrameMs, so that no present waits for the
  // screen's refresh: an edit-mode jump. Most jumps are quicker than that,
  // and the window shows the frame before the jump until the first frame at
  // the new time.
  WhenSlow,
};
constexpr int kQuickLoadMs = 250;
constexpr int kLoadingFrameMs = 50;

// Loads every effect that has events, a bounded share per call, with the
// loading screen shown as asked; the window's events are handled between
// the shares, and loading stops early when the window quits.
void LoadEffects(GLWindow& window, LoadingScreenShow show = LoadingScreenShow::EveryShare);

// Plays the timeline against the wall clock from StartOffset until the frame
// at or past the last event's end, or until the window quits. For each
// time in shotTimes (ascending) the first frame drawn at or after it is
// written as a screenshot once the window shows it, read from the window's
// shown picture, and a line "Screenshot at T ms: NAME" on standard output
// gives the time it was drawn at.
void PlayTimeline(GLWindow& window, const std::vector<int>& shotTimes = {});

// Calls Free on every registered effect in registry order.
void FreeEffects();
