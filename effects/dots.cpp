/*
 * Draws a translucent orange quad over the frame, then a field of falling textured squares in a
 * single array draw. Load fetches the picture once and creates the flakes with their random sway
 * and speed; Render turns the time into progress p, has DotsPlaceFlakes fill the shared corner
 * array and passes that array to the draw call. Positions depend on p and the values fixed at
 * creation, so no motion accumulates between frames. DotsCreateFlakes must run before drawing,
 * since the texture coordinates stay zero until then.
 */
#include "effects/dots.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

const char* const kPictureName = kDotsPictureName;

constexpr float kUnitFactor = 6.0013204e-05f;  // about 1 / 16663
constexpr float kFieldOfView = 60;
constexpr float kAspect = 1.337f;  // the field's own look, not 4:3
constexpr float kNear = 0.1f;
constexpr float kFar = 60;
constexpr float kCameraDistance = 12;
constexpr float kTop = 10;       // where a flake's fall starts
constexpr float kFallRange = 20;
constexpr float kHalfSide = 0.1f;

Image* picture = nullptr;
// Set even when the picture fails to load, so the attempt and its message happen once until Free
// or ResetDotsState clears it.
bool loaded = false;
SnowFlake flakes[kDotsFlakeCount];

// The flakes' squares as DotsPlaceFlakes leaves them, for one draw call.
float corners[kDotsFlakeCount][4][3];
// Filled once at creation, because the corner order of a square does not change; only corners is
// rewritten per frame.
float cornerTexCoords[kDotsFlakeCount][4][2];

// A number from 0 to 1 inclusive.
float U() { return static_cast<float>(Rand() % 16664) * kUnitFactor; }

// U with a random sign, the sign drawn first.
float S() {
  bool positive = Rand() % 666 <= 333;
  float u = U();
  return positive ? u : -u;
}

// fmod keeps the sign of its input, so the result lies between -15 and 5: S = 0.37 gives 37, then
// 7, then 2, while S = -0.37 gives -12.
float Sway() { return std::fmod(S() * 100, 10.0f) - 5; }

}  // namespace

SnowFlake* DotsFlakes() { return flakes; }

void DotsCreateFlakes() {
  for (SnowFlake& f : flakes) {
    // DotsPlaceFlakes overwrites these three positions before they are drawn, but their six draws
    // advance the generator; without them the sways and speeds would come out differently.
    f.x = S() * 10;
    f.y = S() * 10;
    f.z = S() * 10;
    f.swayX = Sway();
    f.speed = U() * 0.3f;
    f.swayZ = Sway();
  }
  static const float kSquareTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (auto& square : cornerTexCoords)
    for (int c = 0; c < 4; ++c) {
      square[c][0] = kSquareTexCoords[c][0];
      square[c][1] = kSquareTexCoords[c][1];
    }
}

void DotsPlaceFlakes(float p, const float m[16]) {
  for (int i = 0; i < kDotsFlakeCount; ++i) {
    SnowFlake& f = flakes[i];
    // speed is at most about 0.3, so a reaches about 300 and the fastest flakes fall through the
    // range 15 times per event. With p = 0.5 and speed = 0.1, a is 50, the remainder is 10 and y
    // is 0.
    float a = p * f.speed * 1000;
    f.y = kTop - std::fmod(a, kFallRange);
    f.x = f.swayX + static_cast<float>(std::sin(static_cast<double>(a + f.swayX)));
    f.z = f.swayZ + static_cast<float>(std::cos(static_cast<double>(a + f.swayZ)));
    // Only the centre goes through the matrix. The corner offsets are added in eye space, which
    // keeps the square parallel to the screen whatever rotation m holds.
    float X = m[0] * f.x + m[4] * f.y + m[8] * f.z + m[12];
    float Y = m[1] * f.x + m[5] * f.y + m[9] * f.z + m[13];
    float Z = m[2] * f.x + m[6] * f.y + m[10] * f.z + m[14];
    float(*square)[3] = corners[i];
    square[0][0] = X - kHalfSide, square[0][1] = Y - kHalfSide;
    square[1][0] = X + kHalfSide, square[1][1] = Y - kHalfSide;
    square[2][0] = X + kHalfSide, square[2][1] = Y + kHalfSide;
    square[3][0] = X - kHalfSide, square[3][1] = Y + kHalfSide;
    for (int c = 0; c < 4; ++c) square[c][2] = Z;
  }
}

void DotsEffect::Init() {
  RegisterEffect(this);
  name = "dots";
}

void DotsEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float DotsEffect::Load() {
  if (loaded) return 1.0f;
  loaded = true;
  picture = LoadImage(kPictureName, 1);
  if (picture) {
    CreateTextures(picture, kAlphaFromPixels);
    SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
  } else {
    std::fprintf(stderr, "dots: \"%s\" cannot be loaded; the flakes are not drawn\n", kPictureName);
  }
  DotsCreateFlakes();
  return 1.0f;
}

void DotsEffect::Render(int t, EffectEvent* event) {
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);
  draw::Disable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  // The wash.
  draw::Color(0.9f, 0.5f, 0.1f, 0.1f);
  Set2DProjection();
  draw::Begin(draw::Primitive::Quads);
  draw::Vertex(0, 0);
  draw::Vertex(640, 0);
  draw::Vertex(640, 480);
  draw::Vertex(0, 480);
  draw::End();

  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  draw::Perspective(kFieldOfView, kAspect, kNear, kFar);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
  // A flake's z lies between -16 and 6, so this moves the field to eye depths of 6 to 28, inside
  // the near and far planes.
  draw::Translate(0, 0, -kCameraDistance);
  float m[16];
  draw::GetMatrix(draw::MatrixStack::ModelView, m);
  // The corners already include m, so the model-view must be identity when they are drawn, or the
  // camera distance would apply twice.
  draw::LoadIdentity();

  draw::Color(0, 0, 0, 1);
  draw::Enable(draw::Feature::Texture2D);
  BindTile(picture, 0);

  DotsPlaceFlakes(p, m);
  if (!picture || picture->tileCount == 0) return;
  draw::EnableArray(draw::ClientArray::Vertex);
  draw::EnableArray(draw::ClientArray::TexCoord);
  draw::VertexArray(3, &corners[0][0][0]);
  draw::TexCoordArray(2, &cornerTexCoords[0][0][0]);
  draw::DrawArrays(draw::Primitive::Quads, 0, 4 * kDotsFlakeCount);
  draw::DisableArray(draw::ClientArray::TexCoord);
  draw::DisableArray(draw::ClientArray::Vertex);
}

void DotsEffect::Free() {
  ReleaseImage(picture);
  picture = nullptr;
  loaded = false;
}

void ResetDotsState() {
  picture = nullptr;
  loaded = false;
  std::memset(flakes, 0, sizeof flakes);
  std::memset(corners, 0, sizeof corners);
  std::memset(cornerTexCoords, 0, sizeof cornerTexCoords);
}
