#include "effects/color.h"

#include "core/Script.h"
#include "display/draw/Draw.h"

namespace {
ColorEvent* currentEvent = nullptr;
float fromRed = 0, fromGreen = 0, fromBlue = 0;
}  // namespace

void ColorEffect::Init() {
  RegisterEffect(this);
  name = "color";
}

void ColorEffect::AddEvent(int start, int duration, int layer, char* params) {
  ColorEvent* event = AppendEvent<ColorEvent>(start, duration, layer, params);
  if (!params) return;
  event->red = TokenToFloat(NextToken(params));
  event->green = TokenToFloat(NextToken(nullptr));
  event->blue = TokenToFloat(NextToken(nullptr));
  event->alpha = TokenToFloat(NextToken(nullptr));
}

void ColorEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<ColorEvent*>(base);
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  if (event != currentEvent) {
    // Each event fades from the full colour of the one drawn before it.
    if (currentEvent) {
      fromRed = currentEvent->red;
      fromGreen = currentEvent->green;
      fromBlue = currentEvent->blue;
    }
    currentEvent = event;
  }
  draw::ClearColor(fromRed + (event->red - fromRed) * p, fromGreen + (event->green - fromGreen) * p,
               fromBlue + (event->blue - fromBlue) * p, 0.0f);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
}

// Nothing was loaded; the current event (about to be deleted) is forgotten,
// so a later run fades from black as the first one did.
void ColorEffect::Free() {
  currentEvent = nullptr;
  fromRed = fromGreen = fromBlue = 0;
}

void ResetColorState() {
  currentEvent = nullptr;
  fromRed = fromGreen = fromBlue = 0;
}
