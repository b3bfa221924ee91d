#include "effects/piczoom.h"

#include <GL/gl.h>

#include <cstdio>

#include "core/Script.h"
#include "display/GLWindow.h"
#include "resources/Image.h"
#include "resources/Texture.h"

namespace {

bool loadStarted = false;
PiczoomEvent* loadCursor = nullptr;
float loadTotal = 0;
float loadDone = 0;

}  // namespace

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
  if (!loadStarted) {
    loadStarted = true;
    loadCursor = static_cast<PiczoomEvent*>(events);
    loadTotal = 0;
    for (EffectEvent* e = events; e; e = e->next) loadTotal += 1;
    loadDone = loadTotal > 0 ? 0 : 1;
    if (loadTotal == 0) loadTotal = 1;
  }
  if (loadCursor) {
    // No textures of its own: the tiles come from the effect that draws the
    // same file, whose Load runs later but before playback.
    loadCursor->picture = LoadImage(loadCursor->pictureName, 1);
    loadCursor = static_cast<PiczoomEvent*>(loadCursor->next);
    loadDone += 1;
  }
  return loadDone / loadTotal;
}

void PiczoomEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<PiczoomEvent*>(base);
  Image* picture = event->picture;
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  float g = event->zoomIn ? p : 1 - p;

  Set2DProjection();
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);

  float s = 1 + 50 * g * g;
  float c = g > 1 ? 1 : g;
  int cx = static_cast<int>(event->focusX * c + 320 * (1 - c));
  int cy = static_cast<int>(event->focusY * c + 240 * (1 - c));
  glTranslatef(320, 240, 0);
  glScalef(s, s, s);

  glColor4f(1, 1, 1, 1);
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
  // A later Load starts over.
  loadStarted = false;
  loadCursor = nullptr;
}
