// The sketch style: per camera strip, flat two-level fills, doubled wobbly
// strokes along the marked edges in a yellow and an orange copy pushed apart,
// and a dark shade, with the music shaping wobble, push and pulse.

#include <cmath>

#include "display/RenderScale.h"
#include "display/draw/Draw.h"
#include "engine/Scene.h"
#include "music/Music.h"
#include "platform/Random.h"

namespace {

float spectrum[256] = {};

// What the couplings give to silence: the scale at the spectrum's floor, the
// shift unchanged. A formula that is not finite (log10 of exactly 1, or of a
// value that is not a number) falls back to these.
constexpr double kSilentScaleBin = 0.0001;
constexpr float kSilentShift = 0.5f;

// The sketch jitter draws 12-bit random steps over -0.5..0.5 of its size.
constexpr float kJitterStep = 1.0f / 4095;
// A viewport's aspect: its width over the 480-pixel screen height.
constexpr float kPerScreenHeight = 1.0f / 480;

struct Colour {
  float r, g, b;
};
constexpr Colour kYellow{1.0f, 0.843f, 0.1f};
constexpr Colour kOrange{1.0f, 0.258f, 0.0f};

float jitter = 0;

// The three wobbly points of the stroke from p towards q, each axis moved
// by up to half the jitter either way.
void StrokeVertices(const Vector3& p, const Vector3& q) {
  for (float t = 0; t < 1; t += 0.4f) {
    float ox = jitter * (0.5f - (Rand() & 4095) * kJitterStep);
    float oy = jitter * (0.5f - (Rand() & 4095) * kJitterStep);
    float oz = jitter * (0.5f - (Rand() & 4095) * kJitterStep);
    draw::Vertex(p.x + t * (q.x - p.x) + ox, p.y + t * (q.y - p.y) + oy, p.z + t * (q.z - p.z) + oz);
  }
}

// Fill pass: every face as one polygon through its nine stroke points.
void FillPass(std::vector<SceneMesh>& meshes, const Colour* colour) {
  for (SceneMesh& mesh : meshes) {
    const std::vector<Vector3>& v = mesh.current;
    for (const SceneFace& face : mesh.faces) {
      draw::Begin(draw::Primitive::Polygon);
      if (colour)
        draw::Color(colour->r, colour->g, colour->b, face.intensity > 0.5f ? 1.0f : 0.0f);
      else
        draw::Color(0, 0, 0, 0.8f - face.intensity);
      StrokeVertices(v[face.a], v[face.b]);
      StrokeVertices(v[face.b], v[face.c]);
      StrokeVertices(v[face.c], v[face.a]);
      draw::End();
    }
  }
}

// Stroke pass: every marked edge as one thin triangle, drawn as its outline
// in line mode: a doubled pen line.
void StrokePass(std::vector<SceneMesh>& meshes, const Colour& colour) {
  for (SceneMesh& mesh : meshes) {
    const std::vector<Vector3>& v = mesh.current;
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
      const SceneFace& face = mesh.faces[f];
      const int* edges = &mesh.edgeFlags[3 * f];
      draw::Begin(draw::Primitive::Triangles);
      draw::Color(colour.r, colour.g, colour.b, 1.0f);
      if (edges[0]) StrokeVertices(v[face.a], v[face.b]);
      if (edges[1]) StrokeVertices(v[face.b], v[face.c]);
      if (edges[2]) StrokeVertices(v[face.c], v[face.a]);
      draw::End();
    }
  }
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

float MusicScale(float bin100) {
  double b = bin100;
  if (!(b > kSilentScaleBin)) b = kSilentScaleBin;
  double scale = 1.0 - 1.0 / std::log10(b);
  if (!std::isfinite(scale)) scale = 1.0 - 1.0 / std::log10(kSilentScaleBin);
  return static_cast<float>(scale);
}

float MusicShift(float bin200) {
  double shift = 0.5 - 1.0 / std::log10(static_cast<double>(bin200) * 5.0);
  // log10(0) is -inf, which the formula itself turns into the silent 0.5.
  return std::isfinite(shift) ? static_cast<float>(shift) : kSilentShift;
}

float MusicJitter(int level) {
  float l = static_cast<float>(level) * kMusicLevelScale;
  return l * l * 50.0f;
}

void SceneCamera::ApplyProjection() {
  float cot = std::cos(fov / 2) / std::sin(fov / 2);
  float* m = matrix.m;
  for (int k = 0; k < 16; ++k) m[k] = 0;
  m[0] = cot / aspect;
  m[5] = cot;
  m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m[11] = -1;
  m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadMatrix(m);
}

void SceneCamera::ApplyView() {
  const Vector3& e = Eye();
  const Vector3& t = Target();
  const float r = Roll();
  Vector3 d = ShortVectorRule(Vector3{t.x - e.x, t.y - e.y, t.z - e.z});
  Vector3 up0{std::sin(r), 0, -std::cos(r)};
  Vector3 side = ShortVectorRule(Cross(up0, d));
  up = ShortVectorRule(Cross(side, d));

  Vector3 f = ShortVectorRule(Vector3{t.x - e.x, t.y - e.y, t.z - e.z});
  Vector3 u = ShortVectorRule(up);
  Vector3 s = Cross(f, u);
  Vector3 v = Cross(s, f);
  // Rows (s, 0), (v, 0), (-f, 0), (0, 0, 0, 1) times the translation by -E,
  // in column-major order.
  float* m = matrix.m;
  m[0] = s.x, m[4] = s.y, m[8] = s.z, m[12] = -Dot(s, e);
  m[1] = v.x, m[5] = v.y, m[9] = v.z, m[13] = -Dot(v, e);
  m[2] = -f.x, m[6] = -f.y, m[10] = -f.z, m[14] = Dot(f, e);
  m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadMatrix(m);
}

void Scene::DrawScene(SceneCamera* camera) {
  if (camera) {
    DrawSketch();
    return;
  }
  for (int j = 0; j < cameraCount; ++j) {
    float w = 640.0f / static_cast<float>(cameraCount);
    int width = static_cast<int>(w);
    int x = static_cast<int>(static_cast<float>(j) * w);
    SetPictureViewport(x, 0, width, 480);
    cameras[j].aspect = w * kPerScreenHeight;
    cameras[j].ApplyProjection();
    cameras[j].ApplyView();
    DrawScene(&cameras[j]);
  }
}

void Scene::DrawSketch() {
  float shift = 0;
  jitter = 0;
  if (HasMusicChannel()) {
    MusicSpectrum(256, spectrum);
    float scale = MusicScale(spectrum[100]);
    draw::Scale(scale, scale, scale);
    jitter = MusicJitter(MusicLevel(false));
    shift = MusicShift(spectrum[200]);
  }
  SetPictureLineWidth(2);
  unsigned seed = static_cast<unsigned>(Rand());
  Srand(seed);
  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);

  draw::PushMatrix();
  draw::Translate(shift * 10, 0, 0);
  FillPass(meshes, &kYellow);
  Srand(seed);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Outline);
  StrokePass(meshes, kYellow);
  draw::PopMatrix();

  draw::PushMatrix();
  draw::Translate(-shift * 10, 0, 0);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  FillPass(meshes, &kOrange);
  Srand(seed);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Outline);
  StrokePass(meshes, kOrange);
  draw::PopMatrix();

  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  FillPass(meshes, nullptr);

  draw::CullFace(draw::Face::Front);
  Srand(seed);
  draw::Disable(draw::Feature::CullFace);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  draw::Disable(draw::Feature::Texture2D);
}
