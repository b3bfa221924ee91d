#pragma once
// The effect interface, the timed event record and the global registry of
// effects in registration order.


// One timed occurrence of an effect, read from one script line. Every effect
// extends it with its own parameter fields; the effect deletes its records
// through this base, hence the virtual destructor.
struct EffectEvent {
  virtual ~EffectEvent() = default;

  char* params = nullptr;  // rest of the script line behind the end time; null without an end time
  EffectEvent* next = nullptr;
  int start = 0;     // ms on the timeline
  int duration = 0;  // ms; zero or negative: never active
  int layer = 0;     // drawn in ascending order; negative: never drawn

  // Both in wide arithmetic: the script may place an event near the ends of
  // the int range, where start + duration no longer fits.
  int End() const;  // clamped to the int range
  bool IsActive(int t) const { return start <= t && t < static_cast<long long>(start) + duration; }
};

class Effect {
 public:
  const char* name = nullptr;  // the script keyword
  Effect* next = nullptr;
  EffectEvent* events = nullptr;  // owned: deleted with the effect

  virtual ~Effect();
  // Registers the effect and names it; called once right after construction.
  virtual void Init() = 0;
  // Loads a bounded share of the work; returns the progress, done at >= 1.
  virtual float Load() = 0;
  // Draws (or sounds) one active event at timeline time t.
  virtual void Render(int t, EffectEvent* event) = 0;
  // Releases what Load acquired; called once at shutdown, loaded or not.
  virtual void Free() = 0;
  // Appends one event parsed from a script line.
  virtual void AddEvent(int start, int duration, int layer, char* params) = 0;

 protected:
  // The shared first steps of AddEvent: a zeroed record of the effect's own
  // type appended at the tail of the list, with the base fields stored.
  template <class Event>
  Event* AppendEvent(int start, int duration, int layer, char* params) {
    Event* event = new Event();
    EffectEvent** tail = &events;
    while (*tail) tail = &(*tail)->next;
    *tail = event;
    event->start = start;
    event->duration = duration;
    event->layer = layer;
    event->params = params;
    return event;
  }
};

// Appends the effect at the tail of the registry, clears its link and deletes
// any events it still holds.
void RegisterEffect(Effect* effect);
// The first registered effect whose name equals the given one ignoring ASCII case.
Effect* FindEffect(const char* name);
// The largest layer over all events, never below 0.
int HighestLayer();
// The largest start + duration over all events, never below 0.
int LastEventEnd();
Effect* RegistryHead();
// Forgets every registered effect (the effects themselves are not touched).
void ClearRegistry();

// Renders the frame at timeline time t: layer by layer, effect by effect in
// registration order, event by event in script order, every active event.
void RenderFrame(int t, int maxLayer);

// Sees every Render call that RenderFrame makes, just before and just after
// it; the capture tool's benchmark charges each effect its time this way.
class RenderWatcher {
 public:
  virtual ~RenderWatcher() = default;
  virtual void BeforeRender(Effect* effect, EffectEvent* event) = 0;
  virtual void AfterRender(Effect* effect, EffectEvent* event) = 0;
};

// Sets the watcher of RenderFrame; null (the default) for none.
void WatchRenders(RenderWatcher* watcher);
