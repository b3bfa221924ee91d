#pragma once
// "moteur": plays one keyframed scene file per event, animated twice over the
// event and drawn in the sketch style through each of its cameras.
#include "core/Effect.h"
#include "core/EventLoader.h"

class Scene;

struct MoteurEvent : EffectEvent {
  char* sceneFile = nullptr;  // a token inside the script text
  Scene* scene = nullptr;     // owned; null until loaded, or when the file was missing or corrupt
};

class MoteurEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;

 private:
  EventLoader loader;
};

// The animation phase at time t of an event: it climbs from 0 to 1 in each
// half of the event; always within [0, 1].
float MoteurPhase(int t, int start, int duration);
