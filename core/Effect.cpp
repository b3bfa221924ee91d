#include "core/Effect.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace {
Effect* registryHead = nullptr;
RenderWatcher* renderWatcher = nullptr;
}

int EffectEvent::End() const { return ClampToInt(static_cast<long long>(start) + duration); }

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

namespace {

// The smallest layer above `below` (and at most maxLayer) that has an event
// active at t; false when there is none. Walking only the layers in use keeps
// a frame's cost independent of how large the layer numbers are.
bool NextActiveLayer(int t, long long below, int maxLayer, int* layer) {
  bool found = false;
  for (Effect* effect = registryHead; effect; effect = effect->next)
    for (EffectEvent* event = effect->events; event; event = event->next)
      if (event->layer > below && event->layer <= maxLayer && event->IsActive(t) &&
          (!found || event->layer < *layer)) {
        *layer = event->layer;
        found = true;
      }
  return found;
}

}  // namespace

void RenderFrame(int t, int maxLayer) {
  int layer = 0;
  for (long long below = -1; NextActiveLayer(t, below, maxLayer, &layer); below = layer)
    for (Effect* effect = registryHead; effect; effect = effect->next)
      for (EffectEvent* event = effect->events; event; event = event->next)
        if (event->layer == layer && event->IsActive(t)) {
          if (renderWatcher) renderWatcher->BeforeRender(effect, event);
          effect->Render(t, event);
          if (renderWatcher) renderWatcher->AfterRender(effect, event);
        }
}

void WatchRenders(RenderWatcher* watcher) { renderWatcher = watcher; }
