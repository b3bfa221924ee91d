#include "effects/SlipkornOfADown.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "display/GLWindow.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "resources/Texture.h"

const char* const kSlipkornPictureName = "pic_ploquill.jpg";

namespace {

constexpr int kDecisionRange = 1664;
constexpr int kFlashAbove = 1337;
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
    loaded = true;
    picture = LoadImage(kSlipkornPictureName, 1);
    if (picture) {
      CreateTextures(picture, kAlphaFromPixels);
      SetTextureParams(picture, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    } else {
      std::fprintf(stderr, "SlipkornOfADown: \"%s\" cannot be loaded; nothing flashes\n", kSlipkornPictureName);
    }
  }
  return 1;
}

void SlipkornOfADownEffect::Render(int t, EffectEvent* event) {
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  bool flash = SlipkornFlashes(t);
  Set2DProjection();
  glColor4f(0, 0, 0, SlipkornOpacity(p));
  // The picture's pixels are screen pixels.
  if (flash && picture) DrawImageTiles(picture, 0, 0);
  glDisable(GL_BLEND);
}

void SlipkornOfADownEffect::Free() {
  ReleaseImage(picture);
  picture = nullptr;
  loaded = false;
}
