#include "effects/tremblote.h"

#include <cstdio>

#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "music/Music.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

struct CopyColour {
  float r, g, b, a;
};
const CopyColour kCopyColours[kTrembloteCopies] = {
    {1, 0.843f, 0.1f, 0.8f},  // yellow, to the right
    {1, 0.258f, 0, 0.8f},     // orange-red, to the left
    {0, 0, 0, 1},             // black, on top
};

// A random step of 0 to 31 from the generator.
int Step() { return Rand() % 32; }

}  // namespace

float TrembloteAmplitude() {
  if (!HasMusicChannel()) return 1;
  float level = static_cast<float>(MusicLevel(false)) * 0.0078125f;
  return level * level * 3;
}

void TrembloteOffsets(int t, float a, TrembloteOffset offsets[kTrembloteCopies]) {
  Srand(static_cast<unsigned>(t));
  // Each pair of draws in order: horizontal, then vertical.
  offsets[0].dx = static_cast<int>(static_cast<float>(Step()) * a);
  offsets[0].dy = static_cast<int>(static_cast<float>(Step() - 16) * a);
  offsets[1].dx = static_cast<int>(static_cast<float>(-Step()) * a);
  offsets[1].dy = static_cast<int>(static_cast<float>(Step() - 16) * a);
  offsets[2].dx = static_cast<int>(static_cast<float>(Step() - 16) * a);
  offsets[2].dy = static_cast<int>(static_cast<float>(Step() - 16) * a);
}

void TrembloteEffect::Init() {
  RegisterEffect(this);
  name = "tremblote";
}

void TrembloteEffect::AddEvent(int start, int duration, int layer, char* params) {
  TrembloteEvent* event = AppendEvent<TrembloteEvent>(start, duration, layer, params);
  // Without params the tokenizer may still hold another caller's scan.
  if (!params) return;
  event->pictureName = NextToken(params);
  event->maskName = NextToken(nullptr);
}

float TrembloteEffect::Load() {
  if (auto* event = static_cast<TrembloteEvent*>(loader.Next(events))) {
    event->picture = LoadImage(event->pictureName, 1);
    event->mask = LoadImage(event->maskName, 1);
    if (event->picture && !event->mask && NamesAPicture(event->maskName))
      std::fprintf(stderr, "tremblote: the mask \"%s\" cannot be loaded; the picture is drawn without it at %d ms\n",
                   event->maskName ? event->maskName : "", event->start);
    if (!event->picture && event->mask)
      std::fprintf(stderr, "tremblote: the picture \"%s\" cannot be loaded; its mask is drawn in white at %d ms\n",
                   event->pictureName ? event->pictureName : "", event->start);
    if (!event->picture) {
      // Without its picture the mask is drawn as white shaped by itself.
      event->picture = event->mask;
      event->mask = nullptr;
      if (event->picture) CreateTextures(event->picture, kAlphaFromPixels);
    } else {
      CreateTextures(event->picture, event->mask);
    }
    // Drawn texel for pixel at whole-pixel offsets: nearest sampling draws
    // what linear filtering draws at scale 1, and at larger render scales
    // (display/RenderScale.h) keeps the tiles' seams from blending with the
    // far edge.
    if (event->picture)
      SetTextureParams(event->picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
    else
      std::fprintf(stderr, "tremblote: neither \"%s\" nor \"%s\" can be loaded; the event at %d ms is not drawn\n",
                   event->pictureName ? event->pictureName : "", event->maskName ? event->maskName : "",
                   event->start);
  }
  return loader.Progress();
}

void TrembloteEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<TrembloteEvent*>(base);
  Set2DProjection();
  draw::Enable(draw::Feature::Blend);
  draw::Enable(draw::Feature::Texture2D);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  TrembloteOffset offsets[kTrembloteCopies];
  TrembloteOffsets(t, TrembloteAmplitude(), offsets);
  // Without a picture the state is handed on all the same.
  for (int copy = 0; copy < kTrembloteCopies; ++copy) {
    const CopyColour& c = kCopyColours[copy];
    draw::Color(c.r, c.g, c.b, c.a);
    if (event->picture)
      DrawImageTiles(event->picture, static_cast<float>(offsets[copy].dx), static_cast<float>(offsets[copy].dy));
  }
  draw::Disable(draw::Feature::Blend);
}

void TrembloteEffect::Free() {
  for (EffectEvent* e = events; e; e = e->next) {
    auto* event = static_cast<TrembloteEvent*>(e);
    ReleaseImage(event->picture);
    ReleaseImage(event->mask);
    event->picture = nullptr;
    event->mask = nullptr;
  }
  loader.Reset();  // a later Load starts over
}
