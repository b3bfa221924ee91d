/*
 * Simulates and draws a spray of ropes held in module arrays. Load launches them; for each frame
 * Render calls PukeMoveStrands, which advances the chains and fills the opacity, position and
 * texture arrays, and then PukeDrawStrands, which reads those arrays. The simulation steps once
 * per call, so the shapes depend on the frames already run. Launching, moving and relaunching
 * share one random generator, and the order of their draws decides what every rope gets.
 */
#include "effects/Puke.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/GLWindow.h"
#include "display/RenderScale.h"
#include "display/draw/Draw.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

const char* const kPictureName = kPukePictureName;

// The spray's placement on the timeline: it slides in from (-300, -221)
// between these two times and out to the left from the third to the end.
constexpr int kSlideInStart = 5000;
constexpr int kSlideInEnd = 6617;
constexpr float kSlideInRate = 0.0006184292f;  // 1 / (6617 - 5000)
constexpr float kHiddenX = -300;
constexpr float kHiddenY = -221;
constexpr int kSlideOutStart = 12254;
constexpr float kSlideOutDistance = 640;

constexpr float kGravity = 0.98f;
constexpr float kSpeedFactor = 6.0009603e-05f;  // about 1 / 16664
constexpr float kFlightScale = 850;             // progress to flight parameter
constexpr float kStartHalfWidth = 8;
constexpr float kRed = 0.403f, kGreen = 0.262f, kBlue = 0.121f;

constexpr int kSegments = kPukePointCount - 1;
// Two vertices for each point but the last: 49 pairs, 98 vertices. The last point merely gives the
// final pair its direction.
constexpr int kVerticesPerStrand = 2 * kSegments;

Image* picture = nullptr;
PukeStrand strands[kPukeStrandCount];
float halfWidth = kStartHalfWidth;
unsigned relaunchCount = 0;

// What PukeMoveStrands computed for drawing: per rope one opacity and one
// quad strip of positions and texture coordinates.
float opacity[kPukeStrandCount];
float positions[kPukeStrandCount][kVerticesPerStrand][2];
float texCoords[kPukeStrandCount][kVerticesPerStrand][2];

// The result lies in 0 to n - 1 as long as Rand is not negative.
int RandMod(int n) { return Rand() % n; }

void PutAllPoints(PukeStrand& s) {
  for (auto& point : s.points) {
    point[0] = s.launchX;
    point[1] = s.launchY;
  }
}

// Each point k stays within the link length of point k - 1.
void PullChain(PukeStrand& s) {
  // Runs from head to tail, so a point follows the already moved position of the one before it and
  // a pull travels down the whole rope in one pass.
  for (int k = 1; k < kPukePointCount; ++k) {
    float dx = s.points[k - 1][0] - s.points[k][0];
    float dy = s.points[k - 1][1] - s.points[k][1];
    float d = std::sqrt(dx * dx + dy * dy);
    if (d >= s.linkLength) {
      // With d = 10 and a link length of 4, pull is 0.6: the point moves 6 units and 4 remain.
      float pull = (d - s.linkLength) / d;  // d >= linkLength >= 2
      s.points[k][0] += dx * pull;
      s.points[k][1] += dy * pull;
    }
  }
}

void BuildRibbon(const PukeStrand& s, int index) {
  for (int i = 0; i < kSegments; ++i) {
    float x = s.points[i][0];
    float y = s.points[i][1];
    float dx = x - s.points[i + 1][0];
    float dy = y - s.points[i + 1][1];
    float length = std::sqrt(dx * dx + dy * dy);
    float nx = 0, ny = 0;
    // Points that nearly coincide have no usable direction; the zero normal gives both edges the
    // same position there instead of dividing by about 0.
    if (length > 0.001f) {
      nx = dx / length;
      ny = dy / length;
    }
    // Moves 30 % of the way towards a random target from 6 to just under 15: from 8 with target 6
    // it becomes 7.4. The value carries over into the next point, rope and frame, so widths change
    // gradually. This takes one random number per point.
    halfWidth = 0.7f * halfWidth + 0.3f * (static_cast<float>(RandMod(1337)) / 1337 * 9 + 6);
    // The picture's first half is stretched over the first quad and its second half over the last;
    // the quads between repeat the middle row.
    float t = i == 0 ? 0.0f : i == kSegments - 1 ? 1.0f : 0.5f;
    float* left = positions[index][2 * i];
    float* right = positions[index][2 * i + 1];
    // (ny, -nx) is the rope's direction turned by a right angle, so the two edges lie halfWidth to
    // either side of the point.
    left[0] = x + halfWidth * ny;
    left[1] = y - halfWidth * nx;
    right[0] = x - halfWidth * ny;
    right[1] = y + halfWidth * nx;
    texCoords[index][2 * i][0] = 0;
    texCoords[index][2 * i][1] = t;
    texCoords[index][2 * i + 1][0] = 1;
    texCoords[index][2 * i + 1][1] = t;
  }
}

void Relaunch(PukeStrand& s, float p) {
  // Seeding with the count gives the nth relaunch the same launch point in every run. Speed,
  // gravity and link length keep their first values.
  Srand(relaunchCount);
  ++relaunchCount;
  Rand();
  s.launchX = static_cast<float>(RandMod(51) - 15);
  s.launchY = static_cast<float>(RandMod(100) + 210);
  // Flight time is measured from here, so the next frame starts the head near the new launch
  // point.
  s.launchTime = p;
  PutAllPoints(s);
}

}  // namespace

// The two slides are computed apart and added. For an event ending at 14254, t = 13254 is half-way
// through the slide-out and gives x = -320; the test on end also keeps the divisor above 0.
PukeOffset PukeSlide(int t, int end) {
  PukeOffset offset{0, 0};
  if (t <= kSlideInStart) {
    offset = {kHiddenX, kHiddenY};
  } else if (t < kSlideInEnd) {
    // The share of the way still to go, from 1 at the start towards 0 at kSlideInEnd.
    float left = 1 - static_cast<float>(t - kSlideInStart) * kSlideInRate;
    offset = {kHiddenX * left, kHiddenY * left};
  }
  // An event ending at or before the slide-out time is never drawn past it.
  if (t >= kSlideOutStart && end > kSlideOutStart)
    offset.x += -kSlideOutDistance * static_cast<float>(t - kSlideOutStart) / static_cast<float>(end - kSlideOutStart);
  return offset;
}

PukeStrand* PukeStrands() { return strands; }
float PukeHalfWidth() { return halfWidth; }
unsigned PukeRelaunchCount() { return relaunchCount; }

void PukeLaunchStrands() {
  halfWidth = kStartHalfWidth;
  relaunchCount = 0;
  for (PukeStrand& s : strands) {
    // The draws from here to launchY run in a fixed order; adding, dropping or swapping one
    // changes this rope and those after it.
    Rand();
    s.linkLength = static_cast<float>(RandMod(10) + 2);
    s.launchTime = static_cast<float>(RandMod(10)) * 0.01f;
    s.gravity = kGravity;
    // From 12.1 to about 24.1.
    s.speed = static_cast<float>(RandMod(16664)) * kSpeedFactor * 12 + 12.1f;
    s.launchX = static_cast<float>(RandMod(50) - 15);
    s.launchY = static_cast<float>(RandMod(50) + 225);
    PutAllPoints(s);
  }
}

void PukeMoveStrands(float p) {
  for (int index = 0; index < kPukeStrandCount; ++index) {
    PukeStrand& s = strands[index];
    // The chain is pulled before the head moves, so the points follow the head's position of the
    // previous frame.
    PullChain(s);
    // The rope's own seed: its opacity stays the same until it is relaunched.
    Srand(static_cast<unsigned>(static_cast<int>(s.launchX)));
    Rand();
    // For speed 20 and p 0.01 past the launch time, a is 8.5: the head is 170 to the right of its
    // launch point and about 71 further down.
    float a = (p - s.launchTime) * kFlightScale;
    s.points[0][0] = s.launchX + s.speed * a;
    s.points[0][1] = s.launchY + s.gravity * a * a;
    // From 0.2 to just under 1.2. It must be drawn before BuildRibbon, whose random numbers would
    // otherwise shift it; ropes with the same launchX share the value.
    opacity[index] = static_cast<float>(RandMod(1337)) / 1337 + 0.2f;
    BuildRibbon(s, index);
    const float* tail = s.points[kPukePointCount - 1];
    // Relaunching comes after the ribbon is built, so this frame still shows the old flight and
    // the new one appears in the next.
    if (tail[1] > 480 || tail[0] > 640) Relaunch(s, p);
  }
}

void PukeDrawStrands() {
  draw::EnableArray(draw::ClientArray::Vertex);
  draw::EnableArray(draw::ClientArray::TexCoord);
  // All ropes lie in one array, and DrawArrays picks a rope by its first vertex: rope 3 starts at
  // 294.
  draw::VertexArray(2, &positions[0][0][0]);
  draw::TexCoordArray(2, &texCoords[0][0][0]);
  for (int index = 0; index < kPukeStrandCount; ++index) {
    draw::Color(kRed, kGreen, kBlue, opacity[index]);
    draw::DrawArrays(draw::Primitive::QuadStrip, index * kVerticesPerStrand, kVerticesPerStrand);
  }
  draw::DisableArray(draw::ClientArray::TexCoord);
  draw::DisableArray(draw::ClientArray::Vertex);
}

void PukeEffect::Init() {
  RegisterEffect(this);
  name = "Puke";
}

void PukeEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float PukeEffect::Load() {
  // Takes numbers from the generator as it stands, so whatever seeded or used it before decides
  // the ropes.
  PukeLaunchStrands();
  ReleaseImage(picture);
  picture = LoadImage(kPictureName, 1);
  if (picture) {
    CreateTextures(picture, kAlphaFromPixels);
    SetTextureParams(picture, draw::TextureFilter::Linear, draw::TextureWrap::Clamp);
  }
  if (!picture || picture->tileCount == 0)
    std::fprintf(stderr, "Puke: \"%s\" %s; the ropes are not drawn\n", kPictureName,
                 picture ? "has no textures" : "cannot be loaded");
  return 1.0f;
}

void PukeEffect::Render(int t, EffectEvent* event) {
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  draw::ClearColor(0.9f, 0.5f, 0.1f, 0);
  Set2DProjection();
  PukeOffset offset = PukeSlide(t, event->End());
  draw::Translate(offset.x, offset.y, 0);

  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  BindTile(picture, 0);
  draw::Enable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Disable(draw::Feature::CullFace);
  draw::CullFace(draw::Face::Front);
  SetPictureLineWidth(1);
  draw::Color(kRed, kGreen, kBlue, 1);
  draw::DepthMask(false);

  // The ropes move whether or not they can be drawn, so the generator's
  // sequence and the spray's course do not depend on the picture.
  PukeMoveStrands(p);
  if (picture && picture->tileCount > 0) PukeDrawStrands();

  // Depth writes are off for the ropes alone; blending and texturing stay as set above.
  draw::DepthMask(true);
}

void PukeEffect::Free() {
  ReleaseImage(picture);
  picture = nullptr;
}

void ResetPukeState() {
  picture = nullptr;
  std::memset(strands, 0, sizeof strands);
  halfWidth = kStartHalfWidth;
  relaunchCount = 0;
  std::memset(opacity, 0, sizeof opacity);
  std::memset(positions, 0, sizeof positions);
  std::memset(texCoords, 0, sizeof texCoords);
}
