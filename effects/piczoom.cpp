#include "effects/piczoom.h"

#include <cstdio>

#include "core/Script.h"
#include "display/draw/Draw.h"
#include "platform/Numbers.h"
#include "display/GLWindow.h"
#include "resources/Image.h"
#include "display/Texture.h"

void PiczoomEffect::Init() {
  RegisterEffect(this);
  name = "piczoom";
}

void PiczoomEffect::AddEvent(int start, int duration, int layer, char* params) {
  PiczoomEvent* event = AppendEvent<PiczoomEvent>(start, duration, layer, params);
  // Without params the tokenizer may still hold another caller's scan.
  if (!params) return;
  event->pictureName = NextToken(params);
  event->focusX = TokenToInt(NextToken(nullptr));
  event->focusY = TokenToInt(NextToken(nullptr));
  event->zoomIn = TokenToInt(NextToken(nullptr));
}

float PiczoomEffect::Load() {
  if (auto* event = static_cast<PiczoomEvent*>(loader.Next(events))) {
    // No textures of its own: the tiles come from the effect that draws the
    // same file, whose Load runs later but before playback.
    event->picture = LoadImage(event->pictureName, 1);
  }
  return loader.Progress();
}

void PiczoomEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<PiczoomEvent*>(base);
  Image* picture = event->picture;
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  float g = event->zoomIn ? p : 1 - p;

  Set2DProjection();
  draw::Enable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);
  draw::Enable(draw::Feature::Blend);

  float s = 1 + 50 * g * g;
  float c = g > 1 ? 1 : g;
  // In double: the focus comes from the script and may lie near the ends of
  // the int range.
  int cx = ClampToInt(static_cast<double>(event->focusX) * c + 320 * (1 - c));
  int cy = ClampToInt(static_cast<double>(event->focusY) * c + 240 * (1 - c));
  draw::Translate(320, 240, 0);
  draw::Scale(s, s, s);

  draw::Color(1, 1, 1, 1);
  // The state above is set even when there is nothing to draw: later
  // effects inherit it either way.
  if (!picture || picture->tileCount == 0) {
    if (!event->warned)
      std::fprintf(stderr, "piczoom: \"%s\" %s; nothing is drawn\n", event->pictureName ? event->pictureName : "",
                   picture ? "has no textures (no other effect draws it)" : "cannot be loaded");
    event->warned = 1;
    return;
  }
  DrawImageTiles(picture, static_cast<float>(-cx), static_cast<float>(-cy));
}

void PiczoomEffect::Free() {
  for (EffectEvent* e = events; e; e = e->next) {
    auto* event = static_cast<PiczoomEvent*>(e);
    ReleaseImage(event->picture);
    event->picture = nullptr;
  }
  loader.Reset();  // a later Load starts over
}
