#include "effects/shapes.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Script.h"
#include "display/draw/Draw.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

// The shape parameters: window n is entries n to n + 7. Within a window,
// P0, P1 frequency and exponent of the sine term in latitude, P2, P3 of the
// cosine term in latitude, P4, P5 and P6, P7 the same in longitude.
const float kParameterStrip[kShapeWindows + 7] = {
    0, 4, 4, 2, 0, 0, 1, 4, 0, 3, 0, 3, 3, 3, 0, 4, 2, 2, 1, 4, 3, 3, 3, 4,
    0, 0, 0, 4, 3, 3, 3, 1, 4, 4, 4, 3, 4, 4, 4, 1, 1, 1, 4, 2, 4, 0, 0, 3,
    3, 2, 4, 4, 4, 0, 4, 4, 0, 4, 2, 4, 4, 3, 2, 2, 4, 2, 4, 1, 3, 0, 3, 2};

// Timeline times (ms) of the default music. Between neighbouring morph times
// the solid melts from the lattice to smooth (even intervals) or back (odd).
// Both tables keep the music's order as it was tapped, including the two
// places where a time is smaller than the one before: those intervals never
// hold a time.
const int kMorphTimes[] = {30958, 32153, 32612, 34127, 34887, 35201, 36392, 37587, 39305,
                           40501, 41659, 42501, 66096, 68670, 72498, 73317, 75953, 75582,
                           76582, 78582, 82160, 82796, 84311, 85606, 86665, 87504};
// Interval i between neighbouring shape times selects window i.
const int kShapeTimes[kShapeWindows + 1] = {
    29872, 30833, 31367, 31689, 32655, 32972, 33294, 33819, 34153, 34798, 35137, 35451,
    35871, 36089, 36307, 36733, 37241, 37587, 38234, 38867, 38523, 40167, 41026, 41647,
    41993, 42080, 42942, 68670, 69099, 69424, 69729, 69932, 70350, 70800, 71224, 72097,
    72530, 73177, 73801, 74483, 75531, 75954, 76234, 76579, 77023, 77447, 77891, 78515,
    79168, 80001, 80628, 81516, 82163, 82378, 82790, 83467, 84076, 84305, 84741, 85362,
    85591, 85809, 86236, 86558, 87518, 87829};
constexpr int kMorphTimeCount = sizeof(kMorphTimes) / sizeof(kMorphTimes[0]);

constexpr float kPi = 3.1415927f;
constexpr int kIndexCount = 4 * kShapeVertices;
constexpr int kTrianglesPerVertex = 6;  // of the closed strip, around every vertex
constexpr float kShortest = 0.005f;     // shorter vectors have no direction
constexpr int kRiseStart = 87504;       // variant 0 rises off the screen from here
constexpr float kRisePerMs = 0.007836991f;
constexpr float kTurnsSlow = 1829;      // degrees over the event
constexpr float kTurnsFast = 3086;
const char* const kPictureName = kShapesPictureName;

// Effect-wide state.
int window = 0;  // survives between frames and events
float morph = 1;
Image* picture = nullptr;  // stays in the image cache after Free
std::vector<float> positions;
std::vector<float> normals;
std::vector<unsigned> quadIndices;

bool Loaded() { return !positions.empty(); }

struct Vec {
  float x, y, z;
};

Vec At(const float* p, int v) { return {p[3 * v], p[3 * v + 1], p[3 * v + 2]}; }
Vec Minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec Unit(Vec a) {
  float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (length > kShortest) return {a.x / length, a.y / length, a.z / length};
  return {1, 1, 1};
}

void AddTo(float* p, int v, Vec a) {
  p[3 * v] += a.x;
  p[3 * v + 1] += a.y;
  p[3 * v + 2] += a.z;
}

void AddFaceNormal(const float* p, float* normals, int a, int b, int c) {
  Vec face = Unit(Cross(Unit(Minus(At(p, a), At(p, b))), Unit(Minus(At(p, a), At(p, c)))));
  AddTo(normals, a, face);
  AddTo(normals, b, face);
  AddTo(normals, c, face);
}

}  // namespace

float ShapesMorphFactor(int t) {
  for (int i = 0; i + 1 < kMorphTimeCount; ++i) {
    if (kMorphTimes[i] <= t && t < kMorphTimes[i + 1]) {
      float f = static_cast<float>(t - kMorphTimes[i]) / static_cast<float>(kMorphTimes[i + 1] - kMorphTimes[i]);
      return i % 2 == 0 ? f : 1 - f;
    }
  }
  return 1;
}

int ShapesWindow(int t, int previous) {
  for (int i = 0; i < kShapeWindows; ++i)
    if (kShapeTimes[i] < t && t < kShapeTimes[i + 1]) return i;
  return previous;
}

float ShapesLatticePull(float c, float m) {
  float lattice = std::ceil(c);
  return lattice + (c - lattice) * m;
}

void GenerateShapeMesh(int window, float morph, float* positions) {
  if (window < 0 || window >= kShapeWindows) window = 0;
  const float* P = kParameterStrip + window;
  // The radius is the sum of two latitude terms and two longitude terms;
  // each term is computed once per row or column and summed per vertex in
  // the same order as the formula.
  float latitudeSum[kShapeSide], sinPhi[kShapeSide], cosPhi[kShapeSide];
  float cosTheta[kShapeSide], sinTheta[kShapeSide], cosTerm[kShapeSide], sinTerm[kShapeSide];
  for (int k = 0; k < kShapeSide; ++k) {
    float phi = static_cast<float>(k) * kPi / 48;
    float theta = static_cast<float>(k) * kPi / 24;
    latitudeSum[k] = std::pow(std::cos(P[2] * phi), P[3]) + std::pow(std::sin(P[0] * phi), P[1]);
    cosTerm[k] = std::pow(std::cos(P[6] * theta), P[7]);
    sinTerm[k] = std::pow(std::sin(P[4] * theta), P[5]);
    sinPhi[k] = std::sin(phi);
    cosPhi[k] = std::cos(phi);
    cosTheta[k] = std::cos(theta);
    sinTheta[k] = std::sin(theta);
  }
  for (int i = 0; i < kShapeSide; ++i) {
    for (int j = 0; j < kShapeSide; ++j) {
      float R = latitudeSum[i] + cosTerm[j] + sinTerm[j];
      float* p = positions + 3 * (i * kShapeSide + j);
      p[0] = ShapesLatticePull(R * cosTheta[j] * sinPhi[i], morph);
      p[1] = ShapesLatticePull(R * cosPhi[i], morph);
      p[2] = ShapesLatticePull(R * sinTheta[j] * sinPhi[i], morph);
    }
  }
}

void BuildShapeNormals(const float* positions, float* normals) {
  for (int k = 0; k < 3 * kShapeVertices; ++k) normals[k] = 0;
  for (int v = 0; v < kShapeVertices; ++v) {
    int right = (v + 1) % kShapeVertices;
    int below = (v + kShapeSide) % kShapeVertices;
    int diagonal = (v + kShapeSide + 1) % kShapeVertices;
    AddFaceNormal(positions, normals, v, right, diagonal);
    AddFaceNormal(positions, normals, v, diagonal, below);
  }
  for (int k = 0; k < 3 * kShapeVertices; ++k) normals[k] /= kTrianglesPerVertex;
}

void ShapesEffect::Init() {
  RegisterEffect(this);
  name = "shapes";
}

void ShapesEffect::AddEvent(int start, int duration, int layer, char* params) {
  ShapesEvent* event = AppendEvent<ShapesEvent>(start, duration, layer, params);
  // Without params the tokenizer may still hold another caller's scan.
  event->variant = params ? TokenToInt(NextToken(params)) : 0;
}

float ShapesEffect::Load() {
  if (Loaded()) return 1.0f;
  // One reference for the whole run, however often the effect is loaded.
  if (!picture) picture = LoadImage(kPictureName, 1);
  if (picture) {
    CreateTextures(picture, kAlphaNone);
    BindTile(picture, 0);
    SetTextureParams(picture, draw::TextureFilter::Linear, draw::TextureWrap::Clamp);
  } else {
    // Nothing of the solid is textured, so it is drawn as ever.
    std::fprintf(stderr, "shapes: \"%s\" cannot be loaded; the solid is drawn without it\n", kPictureName);
  }
  positions.assign(3 * kShapeVertices, 0.0f);
  normals.assign(3 * kShapeVertices, 0.0f);
  // Every draw that later effects make without seeding again differs from
  // run to run, unless a capture fixes the calendar time.
  Srand(CalendarTime());
  quadIndices.clear();
  for (int v = 0; v < kShapeVertices; ++v)
    for (int corner : {v, v + kShapeSide, v + kShapeSide + 1, v + 1})
      quadIndices.push_back(static_cast<unsigned>(corner % kShapeVertices));
  GenerateShapeMesh(window, morph, positions.data());
  BuildShapeNormals(positions.data(), normals.data());
  return 1.0f;
}

void ShapesEffect::Render(int t, EffectEvent* base) {
  if (!Loaded()) return;
  auto* event = static_cast<ShapesEvent*>(base);
  morph = ShapesMorphFactor(t);
  window = ShapesWindow(t, window);
  float h = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  draw::Perspective(60, 1.337, 1, 100);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
  float angle = h * (event->variant ? kTurnsSlow : kTurnsFast);

  GenerateShapeMesh(window, morph, positions.data());
  BuildShapeNormals(positions.data(), normals.data());

  if (event->variant) {
    draw::Translate(2, 0, -7);
  } else {
    float rise = t > kRiseStart ? static_cast<float>(t - kRiseStart) * kRisePerMs : 0;
    draw::Translate(-2, rise, -7);
  }
  const float lightPosition[4] = {20, 0, 10, 1};
  draw::SetLightPosition(lightPosition);
  draw::Rotate(angle, 1, 1, 1);

  draw::Enable(draw::Feature::Lighting);
  draw::Enable(draw::Feature::Light0);
  const float orange[4] = {0.9f, 0.5f, 0.1f, 0};
  draw::SetMaterial(draw::Face::FrontAndBack, draw::MaterialColor::Specular, orange);
  draw::SetShininess(draw::Face::FrontAndBack, 20);
  draw::SetMaterial(draw::Face::FrontAndBack, draw::MaterialColor::Diffuse, orange);
  draw::ShadeModel(draw::Shading::Flat);
  draw::EnableArray(draw::ClientArray::Vertex);
  draw::EnableArray(draw::ClientArray::Normal);
  draw::VertexArray(3, positions.data());
  draw::NormalArray(normals.data());
  draw::Color(1, 1, 1, 0.7f);

  draw::Disable(draw::Feature::Blend);
  draw::Disable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::DepthTest);
  draw::DepthMask(true);
  draw::Clear(draw::ClearBuffers::Depth);
  // Texturing stays off: the binding is only what later effects inherit.
  if (picture) BindTile(picture, 0);
  draw::Disable(draw::Feature::CullFace);

  draw::DrawElements(draw::Primitive::Quads, kIndexCount, quadIndices.data());

  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::Blend);
  draw::Disable(draw::Feature::Lighting);
  draw::DisableArray(draw::ClientArray::Vertex);
  draw::DisableArray(draw::ClientArray::Normal);
}

void ShapesEffect::Free() {
  positions = {};
  normals = {};
  quadIndices = {};
}

void ResetShapesState() {
  window = 0;
  morph = 1;
  picture = nullptr;
  std::vector<float>().swap(positions);
  std::vector<float>().swap(normals);
  std::vector<unsigned>().swap(quadIndices);
}
