#pragma once
// "tremblote": a picture trembling to the music. It is drawn three times a
// frame: a yellow copy shifted right, an orange-red copy shifted left (both
// at 80 % opacity) and a black silhouette on top, each displaced by a random
// offset that grows with the square of the music level. The offsets are
// seeded by the timeline time, so the same t gives the same offsets.
//
// Script: @tremblote <layer> <start> <end> <picture> <mask>. A mask that
// cannot be loaded means none; without the picture the mask is drawn as
// white shaped by itself.
#include "core/Effect.h"
#include "core/EventLoader.h"

class Image;

struct TrembloteEvent : EffectEvent {
  const char* pictureName = nullptr;
  const char* maskName = nullptr;
  Image* picture = nullptr;  // owned reference; null until Load, or when nothing could be loaded
  Image* mask = nullptr;     // owned reference, or null
};

constexpr int kTrembloteCopies = 3;

struct TrembloteOffset {
  int dx = 0;
  int dy = 0;
};

class TrembloteEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;

 private:
  EventLoader loader;
};

// The size of the trembling: 1 without a music channel, else 3 × (level / 128)².
float TrembloteAmplitude();
// The three copies' offsets at t, in drawing order; re-seeds the generator.
void TrembloteOffsets(int t, float amplitude, TrembloteOffset offsets[kTrembloteCopies]);
