#include "effects/beats.h"

#include "core/Script.h"

int BeatFlag = 0;

namespace {
// Index of the last beat signalled, shared by every beats event.
int beatIndex = 0;
}  // namespace

void BeatsEffect::Init() {
  RegisterEffect(this);
  name = "beats";
}

void BeatsEffect::AddEvent(int start, int duration, int layer, char* params) {
  BeatsEvent* event = AppendEvent<BeatsEvent>(start, duration, layer, params);
  event->count = 0;
  // Tokens after the hundredth are left unread (and their text untouched).
  for (char* token = params ? NextToken(params) : nullptr; token;
       token = event->count < kMaxBeats ? NextToken(nullptr) : nullptr)
    event->times[event->count++] = TokenToInt(token);
}

void BeatsEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<BeatsEvent*>(base);
  BeatFlag = 0;
  // One beat per frame at most, so beats passed at once are signalled in
  // the following frames; the first time of the list is never signalled.
  int k = beatIndex + 1;
  if (k < event->count && t > event->times[k]) {
    beatIndex = k;
    BeatFlag = 1;
  }
}

// Nothing was loaded; the beat reached and the last signal are forgotten, so
// a later run starts from the first beat.
void BeatsEffect::Free() {
  beatIndex = 0;
  BeatFlag = 0;
}

void ResetBeatsState() {
  BeatFlag = 0;
  beatIndex = 0;
}
