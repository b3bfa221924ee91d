/*
 * Steps a cursor through the effect's own list, counting it once so each event handed out advances
 * Progress equally.
 */
#include "core/EventLoader.h"

EffectEvent* EventLoader::Next(EffectEvent* events) {
  if (!started) {
    started = true;
    cursor = events;
    int count = 0;
    for (EffectEvent* e = events; e; e = e->next) ++count;
    // An empty list counts as 1 of 1, avoiding 0/0.
    total = count > 0 ? static_cast<float>(count) : 1;
    done = count > 0 ? 0 : 1;
  }
  EffectEvent* event = cursor;
  if (event) {
    cursor = event->next;
    done += 1;
  }
  return event;
}

void EventLoader::Reset() {
  started = false;
  cursor = nullptr;
  total = 1;
  done = 0;
}
