/*
 * Draws one event in three passes: a tinted picture, a swarm of black flakes turned on the
 * processor, and two loudness-driven copies of the picture. Load builds the flakes and sizes the
 * shared vertex arrays once, then tries the picture; Render relies on both but copes when either
 * is absent. Each frame TurnFlakes repacks the visible flakes into those arrays, and a single draw
 * call takes the vertex count it returns. Free gives up the picture but keeps the swarm, which
 * ResetSphereState drops.
 */
#include "effects/sphere.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "music/Music.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

constexpr float kSphereRadius = 5;
constexpr float kCornerSpread = 0.4f;  // how far, in direction, a flake's corners lie apart
constexpr float kTurnRate = 30;        // radians per event per unit of axis
constexpr float kSilentAlpha = 0.7f;
constexpr float kSpectrumFade = 800;
constexpr float kHueTurns = 10;        // hue cycles per event
constexpr float kOverlayHueShift = 50;
constexpr float kEyeDistance = 4;

std::vector<SphereFlake> flakes;
// Keeps its last contents while no music plays; zeros at the start give every flake the silent
// alpha.
float spectrum[kSphereSpectrumSize] = {};
Image* picture = nullptr;
// Says that loading was tried, not that it worked: picture may still be null.
bool pictureLoaded = false;

// Per-frame output of TurnFlakes, sized once.
std::vector<float> vertices;
std::vector<float> colors;

// In [-1, 1]; the factor is 1/16663.
float RandomUnit() { return 2 * static_cast<float>(Rand() % 16664) * 0.000060013204f - 1; }

// The vector scaled to length 1; a zero vector stays as it is.
void Normalize(float* v) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0) return;
  for (int c = 0; c < 3; ++c) v[c] /= length;
}

void RandomDirection(float* v) {
  for (int c = 0; c < 3; ++c) v[c] = RandomUnit();
  Normalize(v);
}

void DrawPicture(float dx) {
  if (picture) DrawImageTiles(picture, dx, 0);
}

}  // namespace

// Splits the hue circle into six sectors of 60 degrees; f is the position within the sector. Hue
// 90 at saturation 1 and value 0.5 gives sector 1, f = 0.5, p = 0, q = 0.25, so the colour is
// (0.25, 0.5, 0). The default case stands for sector 5, so Render wraps its hues with fmod first.
Rgb3 HueToColor(float hue, float saturation, float value) {
  if (saturation == 0) return Rgb3{value, value, value};
  float sector = std::floor(hue / 60);
  float f = hue / 60 - sector;
  float p = value * (1 - saturation);
  float q = value * (1 - f * saturation);
  float t = value * (1 - (1 - f) * saturation);
  switch (static_cast<int>(sector)) {
    case 0: return Rgb3{value, t, p};
    case 1: return Rgb3{q, value, p};
    case 2: return Rgb3{p, value, t};
    case 3: return Rgb3{p, q, value};
    case 4: return Rgb3{t, p, value};
    default: return Rgb3{value, p, q};
  }
}

SphereFlake MakeFlake() {
  SphereFlake flake;
  RandomDirection(flake.corner[0]);
  // The other two corners are the first one nudged by up to 0.4 per coordinate, then brought back
  // to unit length, so that scaling puts all three on the same sphere.
  for (int k = 1; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) flake.corner[k][c] = flake.corner[0][c] + kCornerSpread * RandomUnit();
    Normalize(flake.corner[k]);
  }
  for (auto& corner : flake.corner)
    for (float& v : corner) v *= kSphereRadius;
  RandomDirection(flake.axis);
  return flake;
}

float FlakeAlpha(float spectrumValue) { return kSilentAlpha - kSpectrumFade * spectrumValue; }

int TurnFlakes(const SphereFlake* list, int count, float h, const float* levels, float* outVertices, float* outColors) {
  // The axis components act as three separate angle rates about x, y and z. At h = 0.5 a component
  // of 0.6 gives 15 × 0.6 = 9 radians; at h = 0 every flake is where MakeFlake put it.
  float turn = kTurnRate * h;
  int written = 0;
  for (int k = 0; k < count; ++k) {
    // With 5120 flakes and 256 levels, 20 flakes spread through the list share each level and
    // vanish together. A level of 0.0005 gives alpha 0.7 - 0.4 = 0.3.
    float alpha = FlakeAlpha(levels[k % kSphereSpectrumSize]);
    // Skipping before anything is written keeps the output packed, so the first vertices of the
    // arrays are exactly the ones to draw. The arrays must still have room for all count flakes.
    if (alpha <= 0) continue;
    written += 3;
    const SphereFlake& flake = list[k];
    // M = Rx(a1) · Ry(-a2) · Rz(a3).
    float a1 = turn * flake.axis[0], a2 = -turn * flake.axis[1], a3 = turn * flake.axis[2];
    float cx = std::cos(a1), sx = std::sin(a1);
    float cy = std::cos(a2), sy = std::sin(a2);
    float cz = std::cos(a3), sz = std::sin(a3);
    float m[3][3] = {
        {cy * cz, -cy * sz, sy},
        {sx * sy * cz + cx * sz, -sx * sy * sz + cx * cz, -sx * cy},
        {-cx * sy * cz + sx * sz, cx * sy * sz + sx * cz, cx * cy},
    };
    for (const auto& p : flake.corner) {
      for (int r = 0; r < 3; ++r) *outVertices++ = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2];
      *outColors++ = 0;
      *outColors++ = 0;
      *outColors++ = 0;
      *outColors++ = alpha;
    }
  }
  return written;
}

const SphereFlake* SphereFlakes() { return flakes.empty() ? nullptr : flakes.data(); }

void SphereEffect::Init() {
  RegisterEffect(this);
  name = "sphere";
}

void SphereEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float SphereEffect::Load() {
  // The arrays are sized along with the flakes because TurnFlakes writes through bare pointers
  // without a bounds check.
  if (flakes.empty()) {
    flakes.reserve(kFlakeCount);
    for (int k = 0; k < kFlakeCount; ++k) flakes.push_back(MakeFlake());
    vertices.assign(3 * kFlakeVertices, 0.0f);
    colors.assign(4 * kFlakeVertices, 0.0f);
  }
  if (!pictureLoaded) {
    // Set before the attempt, so a picture that fails is tried and reported once, not on every
    // Load.
    pictureLoaded = true;
    picture = LoadImage(kSpherePicture, 1);
    if (picture) {
      CreateTextures(picture, kAlphaFromPixels);
      SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
    } else {
      std::fprintf(stderr, "sphere: picture \"%s\" cannot be loaded; the flakes are drawn without it\n",
                   kSpherePicture);
    }
  }
  return 1.0f;
}

void SphereEffect::Render(int t, EffectEvent* event) {
  float h = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  Set2DProjection();
  draw::Enable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);

  // Ten hue cycles per event: h = 0.125 gives fmod(1.25, 1) = 0.25, hence hue 90.
  float hue = std::fmod(kHueTurns * h, 1.0f) * 360;
  Rgb3 colour = HueToColor(hue, 1, 0.5f);
  draw::Color(colour.r, colour.g, colour.b, 1);
  DrawPicture(0);

  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  // The field of view swings between 75 and 90 degrees.
  draw::Perspective(75 + 15 * std::fabs(std::sin(30 * h)), 1.337, 0.1, 60);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
  // Distance 4 is less than the sphere's radius of 5, which puts the eye inside the swarm.
  draw::Translate(0, 0, -kEyeDistance);
  // Turning flakes show either side to the eye, so culling would make them blink.
  draw::Disable(draw::Feature::CullFace);
  draw::Disable(draw::Feature::Texture2D);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  bool music = HasMusicChannel();
  if (music) MusicSpectrum(kSphereSpectrumSize, spectrum);

  if (!flakes.empty()) {
    int count = TurnFlakes(flakes.data(), kFlakeCount, h, spectrum, vertices.data(), colors.data());
    draw::EnableArray(draw::ClientArray::Vertex);
    draw::EnableArray(draw::ClientArray::Color);
    draw::VertexArray(3, vertices.data());
    draw::ColorArray(4, colors.data());
    draw::DrawArrays(draw::Primitive::Triangles, 0, count);
    draw::DisableArray(draw::ClientArray::Color);
    draw::DisableArray(draw::ClientArray::Vertex);
  }
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);

  if (!music) return;
  // The sine brings the overlays in from nothing and out again: a music level of 64 gives 0.5 at
  // mid-event and about 0 at both ends.
  float level = static_cast<float>(MusicLevel(false)) / 128 * std::sin(3.14159f * h);
  Set2DProjection();
  draw::Enable(draw::Feature::Texture2D);
  // Seeding by the time repeats the same offsets for the same t. The two draws below must keep
  // their order, and each gives -640 to 639.
  Srand(static_cast<unsigned>(t));
  int dx1 = Rand() % 1280 - 640;
  draw::Color(colour.r, colour.g, colour.b, level);
  DrawPicture(static_cast<float>(dx1));
  // Wraps past the end of the circle: hue 340 becomes 390, then 30.
  Rgb3 second = HueToColor(std::fmod(hue + kOverlayHueShift, 360.0f), 1, 0.5f);
  int dx2 = Rand() % 1280 - 640;
  draw::Color(second.r, second.g, second.b, level);
  DrawPicture(static_cast<float>(dx2));
}

void SphereEffect::Free() {
  ReleaseImage(picture);
  picture = nullptr;
  // Lets a later Load fetch the picture again.
  pictureLoaded = false;
}

void ResetSphereState() {
  // Swapping with an empty vector also gives back the memory; the next Load then draws a new swarm
  // from the generator.
  std::vector<SphereFlake>().swap(flakes);
  std::memset(spectrum, 0, sizeof spectrum);
  picture = nullptr;
  pictureLoaded = false;
  std::vector<float>().swap(vertices);
  std::vector<float>().swap(colors);
}
