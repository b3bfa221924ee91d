/*
 * Draws a black picture over the frame at randomly chosen times, fading with the event's progress.
 * Load fetches the picture once; Render sets the blending, asks SlipkornFlashes whether this t
 * shows it and takes the alpha from SlipkornOpacity. As the choice depends on t alone, a given
 * time gives the same answer whenever it is drawn.
 */
#include "effects/SlipkornOfADown.h"

#include <cmath>
#include <cstdio>

#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

const char* const kSlipkornPictureName = "pic_ploquill.jpg";

namespace {

constexpr int kDecisionRange = 1664;
// Remainders 1338 to 1663 flash: 326 of 1664, about 19.6 %.
constexpr int kFlashAbove = 1337;
// Staying below pi / 2 keeps the cosine just above 0 at p = 1 rather than slightly negative.
constexpr float kQuarterTurn = 1.570795f;  // just under pi / 2

Image* picture = nullptr;
bool loaded = false;

}  // namespace

bool SlipkornFlashes(int t) {
  Srand(static_cast<unsigned>(t));
  return Rand() % kDecisionRange > kFlashAbove;
}

float SlipkornOpacity(float p) { return std::cos(p * kQuarterTurn); }

void SlipkornOfADownEffect::Init() {
  RegisterEffect(this);
  name = "SlipkornOfADown";
}

void SlipkornOfADownEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float SlipkornOfADownEffect::Load() {
  if (!loaded) {
    // Set before the outcome is known, so a failed load is neither retried nor reported again
    // until Free.
    loaded = true;
    picture = LoadImage(kSlipkornPictureName, 1);
    if (picture) {
      CreateTextures(picture, kAlphaFromPixels);
      SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
    } else {
      std::fprintf(stderr, "SlipkornOfADown: \"%s\" cannot be loaded; nothing flashes\n", kSlipkornPictureName);
    }
  }
  return 1;
}

void SlipkornOfADownEffect::Render(int t, EffectEvent* event) {
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);
  draw::Enable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  // Asked even without a picture, so the generator is left in the same state for whatever draws
  // from it next.
  bool flash = SlipkornFlashes(t);
  Set2DProjection();
  draw::Color(0, 0, 0, SlipkornOpacity(p));
  // The picture's pixels are screen pixels.
  if (flash && picture) DrawImageTiles(picture, 0, 0);
  draw::Disable(draw::Feature::Blend);
}

void SlipkornOfADownEffect::Free() {
  ReleaseImage(picture);
  picture = nullptr;
  loaded = false;
}

void ResetSlipkornOfADownState() {
  picture = nullptr;
  loaded = false;
}
