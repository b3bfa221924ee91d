#include "effects/tunel.h"

#include <climits>
#include <cmath>
#include <vector>

#include "display/RenderScale.h"
#include "display/draw/Draw.h"
#include "effects/beats.h"
#include "music/Music.h"
#include "platform/Random.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTurn = 6.28318f;
constexpr float kTubeLength = 90;   // rows run from -45 to +45 along y
constexpr float kRowPhaseStep = 0.2f;
constexpr float kPulse = 1.5f;      // ring radius 5 ± 1.5
constexpr float kRingRadius = 5;
constexpr int kDrawnBands = kTubeSegments - 1;  // the last row is generated but not drawn
constexpr int kDrawnQuads = kDrawnBands * kTubeSegments;
constexpr float kFadeSlope = 0.0005050505f;       // alpha per ms, 1 to 0 over the fade
constexpr float kThinningSlope = 0.00029299737f;  // per ms after the fade
constexpr float kLoudLevel = 0.6f;                // share of full scale
constexpr float kBeatPhaseStep = 0.4f;
constexpr int kFanLines = 60;
constexpr float kFanTurn = 2.14159f;  // degrees between neighbouring lines

const float kOrange[3] = {0.9f, 0.5f, 0.1f};

// One tube family's arrays, refilled for each tube of the family in turn.
struct TubeArrays {
  std::vector<float> positions;
  std::vector<float> normals;
};

TubeArrays familyA;  // three tubes
TubeArrays familyB;  // four tubes, half a turn out of phase with A

// Effect-wide state kept across frames and events.
float fadeAlpha = 1;
float beatPhase = 0;  // grows on every beat, never reset
float fanAngle = 0;   // computed by one frame, used by the next

// The four corners of every drawn quad as array elements, band by band.
std::vector<unsigned> quadCorners;

bool Loaded() { return !familyA.positions.empty(); }

int ClampToInt(float value) {
  if (!(value < 2147483520.0f)) return INT_MAX;  // also for NaN
  if (value < -2147483520.0f) return INT_MIN;
  return static_cast<int>(value);
}

void SetDiffuse(float alpha) {
  const float diffuse[4] = {kOrange[0], kOrange[1], kOrange[2], alpha};
  draw::SetMaterial(draw::Face::FrontAndBack, draw::MaterialColor::Diffuse, diffuse);
}

// The quads that the generator picks are drawn solid on their front faces
// and opaque; the others are wire lines at the fade alpha. Consecutive
// quads of one kind go to OpenGL in one call, in their order, so the frame
// is the same as drawing them one by one with the state set before each.
void DrawTube(const TubeArrays& tube, int divisor) {
  draw::PushMatrix();
  draw::VertexArray(3, tube.positions.data());
  draw::NormalArray(tube.normals.data());
  if (fadeAlpha < 1) {
    draw::Enable(draw::Feature::Blend);
    draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  }
  bool solid[kDrawnQuads];
  for (bool& quad : solid) quad = Rand() % divisor == 0;
  for (int first = 0; first < kDrawnQuads;) {
    int end = first + 1;
    while (end < kDrawnQuads && solid[end] == solid[first]) ++end;
    draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Outline);
    if (solid[first]) {
      draw::PolygonMode(draw::Face::Front, draw::PolygonFill::Fill);  // back faces stay lines
      SetDiffuse(1);
    } else {
      SetDiffuse(fadeAlpha);
    }
    draw::DrawElements(draw::Primitive::Quads, 4 * (end - first), &quadCorners[4 * first]);
    first = end;
  }
  draw::PopMatrix();
}

void DrawFan(int t, float zoom, float h) {
  draw::LoadIdentity();
  draw::Translate(0, 0, -20);
  draw::Scale(zoom, zoom, zoom);
  draw::DepthMask(false);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::One);
  draw::Color(kOrange[0], kOrange[1], kOrange[2], TunelFanAlpha(t));
  float r = fanAngle;
  fanAngle = 100 * std::sin(50 * h);
  for (int k = 0; k < kFanLines; ++k) {
    draw::PushMatrix();
    draw::Translate(static_cast<float>(k - kFanLines / 2), 0, 0);
    r += kFanTurn;
    draw::Rotate(r, 0, 0, 1);
    draw::Begin(draw::Primitive::Lines);
    draw::Vertex(0, -15, -30);
    draw::Vertex(0, 15, -30);
    draw::End();
    draw::PopMatrix();
  }
  draw::Disable(draw::Feature::Blend);
  draw::DepthMask(true);
}

}  // namespace

float TunelPolarAngle(float x, float y) {
  constexpr float kTiny = 1e-6f;
  if (std::fabs(x) < kTiny) {
    if (std::fabs(y) < kTiny) return 0;
    return y > 0 ? 1.5707964f : 4.712389f;
  }
  float angle = std::atan(y / x);
  return x < 0 ? angle + kPi : angle;
}

void TunelWarp(float u, float f, float* x, float* y) {
  float distance = std::sqrt(std::sqrt(u * u + f * f));
  float angle = TunelPolarAngle(u, f);
  *x = distance * std::cos(angle);
  *y = distance * std::sin(angle);
}

void GenerateTube(float* positions, float* normals, float phase, float squareness, float offset) {
  constexpr float kStep = kTurn / kTubeSegments;
  float rowPhase = phase;
  for (int i = 0; i < kTubeSide; ++i) {
    float f = (static_cast<float>(i) / kTubeSegments - 0.5f) * kTubeLength;
    float s = std::sin(rowPhase);
    rowPhase += kRowPhaseStep;
    float o = kPulse * s + kRingRadius;
    for (int n = 0; n < kTubeSide; ++n) {
      float theta = static_cast<float>(n + 1) * kStep;
      float c = std::cos(theta);
      float q = std::sin(theta);
      float X = c * c * c + squareness * (c - c * c * c);
      float Z = q * q * q + squareness * (q - q * q * q);
      float* normal = normals + 3 * (i * kTubeSide + n);
      normal[0] = X;
      normal[1] = s;
      normal[2] = Z;
      float* position = positions + 3 * (i * kTubeSide + n);
      TunelWarp(X * o + offset, f, &position[0], &position[1]);
      position[2] = o * Z;
    }
  }
}

float TunelFadeAlpha(int t) {
  if (t >= kTunelHidden) return 0;
  if (t > kTunelFadeStart) return 1 - static_cast<float>(t - kTunelFadeStart) * kFadeSlope;
  return 1;
}

float TunelFadeMultiplier(int t) {
  if (t <= kTunelFadeEnd) return 1;
  float grow = 1 + static_cast<float>(t - kTunelFadeEnd) * kThinningSlope;
  return 100 * grow * grow;
}

float TunelFanAlpha(int t) {
  if (t <= kTunelFadeEnd) return 0.9f;
  float fall = static_cast<float>(t - kTunelFadeEnd) * kThinningSlope;
  return 1 - fall * fall;
}

int TunelFillDivisor(float h, float multiplier, bool loudMusic) {
  if (loudMusic) return 1;
  int a = ClampToInt((0.1f - h) * 1000);
  if (a < 2) a = 2;
  // Far past the fade-out the product outgrows an int: no quad is solid then.
  a = ClampToInt(static_cast<float>(a) * multiplier);
  return a < 1 ? 1 : a;
}

bool TunelMusicIsLoud() {
  return HasMusicChannel() && static_cast<float>(MusicLevel(false)) / 128 > kLoudLevel;
}

void TunelEffect::Init() {
  RegisterEffect(this);
  name = "tunel";
}

void TunelEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float TunelEffect::Load() {
  for (TubeArrays* family : {&familyA, &familyB}) {
    family->positions.assign(3 * kTubeVertices, 0.0f);
    family->normals.assign(3 * kTubeVertices, 0.0f);
  }
  quadCorners.clear();
  for (int i = 0; i < kDrawnBands; ++i)
    for (int j = 0; j < kTubeSegments; ++j)
      for (int corner : {i * kTubeSide + j, (i + 1) * kTubeSide + j, (i + 1) * kTubeSide + j + 1,
                         i * kTubeSide + j + 1})
        quadCorners.push_back(static_cast<unsigned>(corner));
  return 1.0f;
}

void TunelEffect::Render(int t, EffectEvent* event) {
  if (!Loaded()) return;
  float h = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  SetPictureLineWidth(1);
  fadeAlpha = TunelFadeAlpha(t);
  float multiplier = TunelFadeMultiplier(t);

  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  draw::Perspective(60, 1.337, 1, 200);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
  const float lightPosition[4] = {20, 0, 20, 1};
  draw::SetLightPosition(lightPosition);

  float zoom = 16 - 300 * h;
  if (zoom < 1) zoom = 1;
  float flow = std::fmod(200 * h, 20.0f);
  draw::Translate(0, 0, -10);
  draw::Scale(zoom, zoom, zoom);

  draw::Enable(draw::Feature::DepthTest);
  draw::DepthMask(true);
  draw::Clear(draw::ClearBuffers::Depth);
  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::Blend);
  draw::Disable(draw::Feature::CullFace);
  draw::ShadeModel(draw::Shading::Flat);
  draw::Color(0, 0, 0, 1);

  const float specular[4] = {kOrange[0], kOrange[1], kOrange[2], 1};
  draw::SetMaterial(draw::Face::FrontAndBack, draw::MaterialColor::Specular, specular);
  draw::SetShininess(draw::Face::FrontAndBack, 20);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);

  float phase = 100 * h + beatPhase;
  if (BeatFlag) beatPhase += kBeatPhaseStep;

  draw::Enable(draw::Feature::Lighting);
  draw::Enable(draw::Feature::Light0);
  // The same solid quads whenever the same 100 ms are drawn.
  Srand(static_cast<unsigned>(t / 100));
  int divisor = TunelFillDivisor(h, multiplier, TunelMusicIsLoud());

  draw::EnableArray(draw::ClientArray::Vertex);
  draw::EnableArray(draw::ClientArray::Normal);
  // The families alternate every 10 units sideways; as the flow wraps every
  // 20 units the scroll has no seam.
  for (float d = -25 - flow; d < 45 - flow; d += 20) {
    GenerateTube(familyB.positions.data(), familyB.normals.data(), phase + kPi, std::sin(50 * h + kPi), d);
    DrawTube(familyB, divisor);
  }
  for (float d : {-15 - flow, 5 - flow, 25 - flow}) {
    GenerateTube(familyA.positions.data(), familyA.normals.data(), phase, std::sin(50 * h), d);
    DrawTube(familyA, divisor);
  }
  draw::DisableArray(draw::ClientArray::Vertex);
  draw::DisableArray(draw::ClientArray::Normal);
  draw::Disable(draw::Feature::Lighting);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);

  DrawFan(t, zoom, h);
}

void TunelEffect::Free() {
  for (TubeArrays* family : {&familyA, &familyB}) {
    family->positions = {};
    family->normals = {};
  }
  quadCorners = {};
  // A later run turns as the first one did.
  beatPhase = 0;
  fanAngle = 0;
}

void ResetTunelState() {
  familyA = TubeArrays();
  familyB = TubeArrays();
  fadeAlpha = 1;
  beatPhase = 0;
  fanAngle = 0;
  std::vector<unsigned>().swap(quadCorners);
}
