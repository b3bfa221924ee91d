#pragma once
// Walks an effect's event list for Load, one event per call, and keeps Load's
// progress. Effects that load something per event (a picture, a scene) hold
// one EventLoader and call Reset from Free, so that a later Load starts over
// from the first event:
//
//   float MyEffect::Load() {
//     if (auto* event = static_cast<MyEvent*>(loader.Next(events))) { ...load it... }
//     return loader.Progress();
//   }
#include "core/Effect.h"

class EventLoader {
 public:
  // The next event to load, or null once every event was handed out. The
  // first call after construction or Reset takes the list and counts it.
  EffectEvent* Next(EffectEvent* events);
  // The share of events handed out: 0 before the first, 1 after the last;
  // 1 straight away for an effect without events.
  float Progress() const { return done / total; }
  // Forgets the walk; the next call to Next starts from the list's head.
  void Reset();

 private:
  bool started = false;
  EffectEvent* cursor = nullptr;
  float total = 1;
  float done = 0;
};
