#include "effects/pic.h"

#include <cstdio>

#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/RenderScale.h"
#include "display/draw/Draw.h"
#include "music/Music.h"
#include "resources/Image.h"
#include "display/Texture.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

const PicBlendMode PicBlendModes[] = {
    {"no", draw::BlendFactor::One, draw::BlendFactor::Zero},
    {"alpha", draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha},
    {"add", draw::BlendFactor::SrcAlpha, draw::BlendFactor::One},
    {"multi", draw::BlendFactor::Zero, draw::BlendFactor::SrcColor},
    {"multialpha", draw::BlendFactor::Zero, draw::BlendFactor::SrcAlpha},
    {nullptr, draw::BlendFactor::One, draw::BlendFactor::Zero},
};

namespace {

bool Missing(const char* token) { return !token || !*token; }

bool Is(const char* token, const char* keyword) { return token && EqualsIgnoringCase(token, keyword); }

// Reads "centre" or two integers; false when the place is incomplete.
bool ReadPosition(int* centred, int* x, int* y) {
  const char* token = NextToken(nullptr);
  if (Missing(token)) return false;
  if (Is(token, "centre")) {
    *centred = 1;
    return true;
  }
  const char* second = NextToken(nullptr);
  if (Missing(second)) return false;
  *x = TokenToInt(token);
  *y = TokenToInt(second);
  return true;
}

// Reads places 1 to 5; returns the first missing one, or null when complete.
const char* ReadRequired(PicEvent* event, char* params) {
  event->blendName = params ? NextToken(params) : nullptr;
  if (Missing(event->blendName)) return "blend mode";
  // A quoted empty name ("") is a name that loads nothing: only a missing
  // token leaves the line incomplete.
  event->pictureName = NextToken(nullptr);
  if (!event->pictureName) return "picture";
  event->maskName = NextToken(nullptr);
  if (!event->maskName) return "mask";
  if (!ReadPosition(&event->startCentred, &event->startX, &event->startY)) return "start position";
  if (!ReadPosition(&event->endCentred, &event->endX, &event->endY)) return "end position";
  return nullptr;
}

int CentredLeft(const Image* picture) { return (640 - picture->Width()) / 2; }
int CentredTop(const Image* picture) { return (480 - picture->Height()) / 2; }

}  // namespace

void PicEffect::Init() {
  RegisterEffect(this);
  name = "pic";
}

void PicEffect::AddEvent(int start, int duration, int layer, char* params) {
  PicEvent* event = AppendEvent<PicEvent>(start, duration, layer, params);
  if (const char* what = ReadRequired(event, params)) {
    std::fprintf(stderr, "pic: the line at %d ms has no %s; the event is not drawn\n", start, what);
    event->usable = 0;
    return;
  }

  const PicBlendMode* mode = PicBlendModes;
  while (mode->name && !Is(event->blendName, mode->name)) ++mode;
  if (!mode->name) {
    std::fprintf(stderr, "pic: unknown blend mode \"%s\" at %d ms; the event is not drawn\n",
                 event->blendName, start);
    event->usable = 0;
  } else {
    event->sourceFactor = mode->sourceFactor;
    event->destinationFactor = mode->destinationFactor;
  }

  const char* token = NextToken(nullptr);
  if (Is(token, "color")) {
    event->red = TokenToFloat(NextToken(nullptr));
    event->green = TokenToFloat(NextToken(nullptr));
    event->blue = TokenToFloat(NextToken(nullptr));
    event->alpha = TokenToFloat(NextToken(nullptr));
    token = NextToken(nullptr);
  }
  if (Is(token, "fade"))
    event->fade = kPicFade;
  else if (Is(token, "fademusic"))
    event->fade = kPicFadeMusic;
  else if (Is(token, "ifade"))
    event->fade = kPicInverseFade;
}

float PicEffect::Load() {
  if (auto* event = static_cast<PicEvent*>(loader.Next(events))) {
    if (event->usable) {
      event->picture = *event->pictureName ? LoadImage(event->pictureName, 1) : nullptr;
      event->mask = *event->maskName ? LoadImage(event->maskName, 1) : nullptr;
      if (event->picture && !event->mask && NamesAPicture(event->maskName))
        std::fprintf(stderr, "pic: the mask \"%s\" cannot be loaded; the picture is drawn without it at %d ms\n",
                     event->maskName, event->start);
      if (!event->picture) {
        // Without its picture the mask is drawn as white shaped by itself.
        // A mask that cannot be loaded is the usual way to say "no mask",
        // but a named picture that cannot be loaded is worth a word.
        if (*event->pictureName && event->mask)
          std::fprintf(stderr, "pic: the picture \"%s\" cannot be loaded; its mask is drawn in white at %d ms\n",
                       event->pictureName, event->start);
        event->picture = event->mask;
        event->mask = nullptr;
        if (event->picture) CreateTextures(event->picture, kAlphaFromPixels);
      } else {
        CreateTextures(event->picture, event->mask);
      }
      if (event->picture)
        SetTextureParams(event->picture, draw::TextureFilter::Linear, draw::TextureWrap::Repeat);
      else
        std::fprintf(stderr, "pic: neither \"%s\" nor \"%s\" can be loaded; the event at %d ms is not drawn\n",
                     event->pictureName, event->maskName, event->start);
    }
  }
  return loader.Progress();
}

void PicEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<PicEvent*>(base);
  Image* picture = event->picture;
  if (!event->usable || !picture) return;
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  Set2DProjection();
  draw::Disable(draw::Feature::DepthTest);
  draw::Enable(draw::Feature::Texture2D);
  draw::DepthMask(false);
  if (event->sourceFactor == draw::BlendFactor::One && event->destinationFactor == draw::BlendFactor::Zero)
    draw::Disable(draw::Feature::Blend);
  else
    draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(event->sourceFactor, event->destinationFactor);
  draw::Color(event->red, event->green, event->blue, event->alpha);

  if (event->fade != kPicNoFade) {
    float f = p;
    if (event->fade == kPicFadeMusic && HasMusicChannel()) {
      f = static_cast<float>(MusicLevel(false)) * kMusicLevelScale * 2;
      if (f > 1) f = 1;
    }
    if (event->fade == kPicInverseFade) f = 1 - f;
    // The picture only shapes the black through its alpha.
    draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
    draw::Color(0, 0, 0, f);
  }

  int startX = event->startCentred ? CentredLeft(picture) : event->startX;
  int startY = event->startCentred ? CentredTop(picture) : event->startY;
  int endX = event->endCentred ? CentredLeft(picture) : event->endX;
  int endY = event->endCentred ? CentredTop(picture) : event->endY;
  // In double: the script's positions may lie near the ends of the int range.
  int x = ClampToInt(startX + (static_cast<double>(endX) - startX) * p);
  int y = ClampToInt(startY + (static_cast<double>(endY) - startY) * p);

  draw::PolygonMode(draw::Face::Front, draw::PolygonFill::Fill);
  // On the whole picture's viewport the tiles are drawn texel for picture
  // pixel at whole-pixel positions, where linear filtering gives exactly
  // the nearest texel: nearest sampling draws the same pixels at a fraction
  // of a software rasterizer's cost, and at a larger render scale draws
  // each texel as a block, without blending the tiles' seams with their far
  // edges. The picture keeps linear filtering for the others that scale it
  // (piczoom) and for other viewports.
  int viewport[4] = {};
  draw::GetViewport(viewport);
  bool texelForPixel = viewport[2] == 640 * RenderScale() && viewport[3] == 480 * RenderScale();
  if (texelForPixel) SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
  DrawImageTiles(picture, static_cast<float>(x), static_cast<float>(y));
  if (texelForPixel) SetTextureParams(picture, draw::TextureFilter::Linear, draw::TextureWrap::Repeat);
  draw::Disable(draw::Feature::Blend);
}

void PicEffect::Free() {
  for (EffectEvent* e = events; e; e = e->next) {
    auto* event = static_cast<PicEvent*>(e);
    ReleaseImage(event->picture);
    ReleaseImage(event->mask);
    event->picture = nullptr;
    event->mask = nullptr;
  }
  loader.Reset();  // a later Load starts over
}
