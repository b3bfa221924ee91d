#include "core/Effect.h"
#include "platform/Text.h"

namespace {
Effect* registryHead = nullptr;
RenderWatcher* renderWatcher = nullptr;
}

// The effect owns its event records.
static void DeleteEvents(Effect* effect) {
  while (effect->events) {
    EffectEvent* next = effect->events->next;
    delete effect->events;
    effect->events = next;
  }
}

Effect::~Effect() { DeleteEvents(this); }

void RegisterEffect(Effect* effect) {
  Effect** tail = &registryHead;
  while (*tail) tail = &(*tail)->next;
  *tail = effect;
  effect->next = nullptr;
  DeleteEvents(effect);  // registered anew: the events of an earlier script go
}

Effect* FindEffect(const char* name) {
  for (Effect* effect = registryHead; effect; effect = effect->next)
    if (effect->name && EqualsIgnoringCase(effect->name, name)) return effect;
  return nullptr;
}

int HighestLayer() {
  int highest = 0;
  for (Effect* effect = registryHead; effect; effect = effect->next)
    for (EffectEvent* event = effect->events; event; event = event->next)
      if (event->layer > highest) highest = event->layer;
  return highest;
}

int LastEventEnd() {
  int last = 0;
  for (Effect* effect = registryHead; effect; effect = effect->next)
    for (EffectEvent* event = effect->events; event; event = event->next)
      if (event->End() > last) last = event->End();
  return last;
}

Effect* RegistryHead() { return registryHead; }

void ClearRegistry() { registryHead = nullptr; }

void RenderFrame(int t, int maxLayer) {
  for (int layer = 0; layer <= maxLayer; ++layer)
    for (Effect* effect = registryHead; effect; effect = effect->next)
      for (EffectEvent* event = effect->events; event; event = event->next)
        if (event->layer == layer && event->IsActive(t)) {
          if (renderWatcher) renderWatcher->BeforeRender(effect, event);
          effect->Render(t, event);
          if (renderWatcher) renderWatcher->AfterRender(effect, event);
        }
}

void WatchRenders(RenderWatcher* watcher) { renderWatcher = watcher; }
