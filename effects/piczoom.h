#pragma once
// "piczoom": zooms into a point of a picture, or out of it, drawing the
// tiles that another effect (such as "pic") made for the same picture file.
#include "core/Effect.h"
#include "core/EventLoader.h"

class Image;

struct PiczoomEvent : EffectEvent {
  Image* picture = nullptr;  // shared through the image cache; null until Load
  const char* pictureName = nullptr;
  int focusX = 0;  // picture pixels
  int focusY = 0;
  int zoomIn = 0;  // non-zero: in, zero: out
  int warned = 0;  // the missing-tiles message was given
};

class PiczoomEffect : public Effect {
 public:
  void Init() override;
  float Load() override;
  void Render(int t, EffectEvent* event) override;
  void Free() override;
  void AddEvent(int start, int duration, int layer, char* params) override;

 private:
  EventLoader loader;
};
