#pragma once
// "pic": one picture per event in screen space, with an optional mask, a
// colour tint, a movement from a start to an end position, one of five blend
// modes, and fades that cover the picture's area with black.

#include "core/Effect.h"
#include "core/EventLoader.h"
#include "display/draw/Draw.h"

class Image;

enum PicFade { kPicNoFade = 0, kPicFade = 1, kPicFadeMusic = 2, kPicInverseFade = 3 };

struct PicEvent : EffectEvent {
  Image* picture = nullptr;  // owned reference
  Image* mask = nullptr;     // owned reference, or null
  draw::BlendFactor sourceFactor = draw::BlendFactor::One;
  draw::BlendFactor destinationFactor = draw::BlendFactor::Zero;
  const char* blendName = nullptr;
  const char* pictureName = nullptr;
  const char* maskName = nullptr;
  int startCentred = 0;
  int startX = 0, startY = 0;
  int endCentred = 0;
  int endX = 0, endY = 0;
  int fade = kPicNoFade;
  float red = 1, green = 1, blue = 1, alpha = 1;
  // Cleared for a line that names no known blend mode or lacks a parameter
  // of places 1 to 5: such an event is neither loaded nor drawn.
  int usable = 1;
};

struct PicBlendMode {
  const char* name;
  draw::BlendFactor sourceFactor;
  draw::BlendFactor destinationFactor;
};

// Ends with a null name.
extern const PicBlendMode PicBlendModes[];

class PicEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;

 private:
  EventLoader loader;
};
