/*
 * Draws pulsing, turning bands whose shape morphs through a list of outlines, and over them credit
 * pictures of which one stands out and changes on beats. Load resamples the outlines and inverts
 * the pictures. Render places the bands, seeds the generator and calls DrawBands, which blends two
 * outlines into one and builds a strip per band from it; DrawCredits follows within its time
 * window. Zoom, parity, fade factor and selected credit live in one DeathState carried between
 * frames until Free. DrawCredits reads BeatFlag, which the beats effect sets in its own Render.
 */
#include "effects/death.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "effects/beats.h"
#include "platform/Random.h"
#include "resources/DataFiles.h"
#include "resources/Image.h"
#include "display/Texture.h"

// The list runs up and back down with the same file at both ends, so the wrap from the last entry
// to the first blends an outline with itself and shows no jump.
const char* const kDeathOutlineFiles[kDeathOutlineCount] = {
    "cercle.dat",  "etoile3.dat", "etoile4.dat", "etoile5.dat", "etoile6.dat", "etoile7.dat", "etoile8.dat",
    "etoile7.dat", "etoile6.dat", "etoile5.dat", "etoile4.dat", "etoile3.dat", "cercle.dat"};

const char* const kDeathCreditFiles[kDeathCreditCount] = {"pic_credits_malbin.jpg", "pic_credits_quenna.jpg",
                                                          "pic_credits_tarvo.jpg"};

namespace {

constexpr float kFileUnit = 100;    // screen units per outline file unit at scale 1
constexpr float kJitterSize = 10;
constexpr int kJitterPeriodMs = 50; // the jitter pattern holds this long
constexpr float kSparseStep = 0.02f;

// Empty when the file could not be read.
std::vector<OutlineSample> outlines[kDeathOutlineCount];
Image* credits[kDeathCreditCount] = {};
DeathState state;
bool loaded = false;

// Per-frame scratch, sized once: the blended outline and one band strip.
float blended[2 * kOutlineSamples];
float strip[2 * kDeathMaxStripVertices];

// In [-1, 1]: a magnitude with a random sign.
float Jitter() {
  // A call takes two random numbers, sign first, so a sample of a band, with its four coordinates,
  // uses eight. An extra draw here would change the jitter of everything after it.
  int sign = Rand() % 666;
  float magnitude = static_cast<float>(Rand() % 16664) * 0.000060013204f;
  return sign <= 333 ? magnitude : -magnitude;
}

void LoadOutline(int index) {
  const char* name = kDeathOutlineFiles[index];
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  std::vector<OutlinePoint> points;
  bool found = data != nullptr;
  bool parsed = found && ParseOutline(data, static_cast<size_t>(size), &points);
  // The parsed points are copies, so the bytes can go at once; freeing null after a failed read
  // does nothing.
  std::free(data);
  if (!parsed) {
    // An empty entry is what makes OutlineOr turn to the partner.
    outlines[index].clear();
    // A name met twice is read twice but named once.
    for (int earlier = 0; earlier < index; ++earlier)
      if (std::strcmp(kDeathOutlineFiles[earlier], name) == 0) return;
    std::fprintf(stderr, "death: outline \"%s\" %s; the bands skip it\n", name,
                 found ? "has no points or is shorter than its point count" : "cannot be read");
    return;
  }
  outlines[index] = ResampleOutline(points);
}

// Dark parts of the picture become opaque once its brightness is the alpha.
void LoadCredit(int index) {
  const char* name = kDeathCreditFiles[index];
  Image* picture = LoadImage(name, 1);
  credits[index] = picture;
  if (!picture || !picture->Pixels()) {
    std::fprintf(stderr, "death: credit picture \"%s\" cannot be loaded; it is left out\n", name);
    return;
  }
  // Every byte of the picture, colour pictures included.
  size_t bytes = static_cast<size_t>(picture->Width()) * static_cast<size_t>(std::abs(picture->Height())) *
                 static_cast<size_t>(picture->Channels());
  unsigned char* pixels = picture->Pixels();
  // A byte of 30 becomes 225. This has to happen before CreateTextures, which takes the alpha from
  // these pixels.
  for (size_t i = 0; i < bytes; ++i) pixels[i] = static_cast<unsigned char>(255 - pixels[i]);
  CreateTextures(picture, kAlphaFromPixels);
  SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
}

// The outline samples of morph entry index, or those of its partner when
// its file is missing; null when both are.
const OutlineSample* OutlineOr(int index, int partner) {
  if (!outlines[index].empty()) return outlines[index].data();
  if (!outlines[partner].empty()) return outlines[partner].data();
  return nullptr;
}

void DrawBands(float m, float lowerBound, float h) {
  // Over the event the morph position runs from 0 to 15, once through the list and a little into
  // it again.
  DeathMorph morph = DeathMorphAt(15 * h);
  const OutlineSample* a = OutlineOr(morph.first, morph.second);
  const OutlineSample* b = OutlineOr(morph.second, morph.first);
  // Called before the early return, so zoom and parity stay up to date even when no outline is
  // available.
  float top = DeathTopBand(m, &state);
  // Both lookups try the same two entries, so b is null exactly when a is.
  if (!a) return;
  DeathBlendOutlines(a, b, morph.blend, blended);

  draw::EnableArray(draw::ClientArray::Vertex);
  // Set once for the loop; strip is refilled for every band before it is drawn.
  draw::VertexArray(2, strip);
  for (float j = top; j > lowerBound; j -= 1) {
    // Bands that outgrow the maximum start again at the centre. With zoomOffset 0.5, j =
    // kDeathMaxBands gives s = 0.5, the smallest band, and the next j gives kDeathMaxBands - 0.5,
    // the largest.
    float s = std::fmod(state.zoomOffset + j, static_cast<float>(kDeathMaxBands));
    // A band is one unit thick; below s = 1 the inner edge is held at 0, so the band reaches the
    // centre.
    float s2 = s - 1 > 0 ? s - 1 : 0;
    // While bands are still being added, parity cancels the top band's own: m = 7.3 gives 7 + 1 =
    // 8, even, so the outermost band is not black. Afterwards parity is frozen and a given j keeps
    // its colour as it grows.
    bool black = ((static_cast<int>(j) + state.parity) & 1) != 0;
    if (black) {
      draw::Disable(draw::Feature::Blend);
      draw::Color(0, 0, 0, 1);
    } else {
      draw::Enable(draw::Feature::Blend);
      // With a source factor of Zero the white has no effect; the alpha leaves 90 % of what lies
      // beneath.
      draw::Color(1, 1, 1, 0.9f);
    }
    int count = DeathBuildBand(blended, s, s2, black, strip);
    draw::DrawArrays(draw::Primitive::QuadStrip, 0, count);
  }
  draw::DisableArray(draw::ClientArray::Vertex);
}

void DrawCredits() {
  Set2DProjection();
  // Any random number it needs follows those of the bands, so the step depends on the frame's seed
  // and on how many bands were drawn.
  DeathSelectOnBeat(BeatFlag, &state);
  draw::Enable(draw::Feature::Texture2D);
  draw::Enable(draw::Feature::Blend);
  // Replaces the bands' darkening blend, which would ignore the source colour.
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  for (int i = 0; i < kDeathCreditCount; ++i) {
    if (!credits[i]) continue;
    draw::Color(0, 0, 0, i == state.selected ? 1.0f : 0.25f);
    DrawImageTiles(credits[i], 0, 0);
  }
  draw::Disable(draw::Feature::Texture2D);
}

}  // namespace

DeathState& DeathRunState() { return state; }

// p = 12.25 gives entries 12 and 0 with blend 0.25; p = 13.5 gives 0 and 1 with blend 0.5. Meant
// for p >= 0, since a negative remainder would index before the list.
DeathMorph DeathMorphAt(float p) {
  DeathMorph morph;
  morph.first = static_cast<int>(p) % kDeathOutlineCount;
  morph.second = (morph.first + 1) % kDeathOutlineCount;
  morph.blend = std::fmod(p, 1.0f);
  return morph;
}

// Up to the maximum the number of bands grows with m. Beyond it the top stays put and the excess
// becomes the zoom, while parity keeps the last value it had.
float DeathTopBand(float m, DeathState* s) {
  if (m > kDeathMaxBands) {
    s->zoomOffset = m - kDeathMaxBands;
    return kDeathMaxBands;
  }
  s->parity = static_cast<int>(m) & 1;
  return m;
}

// The duration cancels out, leaving (t - kDeathFadeOutTime) / (end - kDeathFadeOutTime) *
// kDeathMaxBands: 0 when the fade starts and the maximum at the event's end, where DrawBands has
// no band left to draw.
float DeathLowerBound(int t, const EffectEvent& event, DeathState* s) {
  if (t <= kDeathFadeOutTime) return 0;
  // The factor is worked out once and then kept in the state until that is reset. Requiring a
  // later end keeps the divisor above 0.
  if (!s->endFactorKnown && event.End() > kDeathFadeOutTime) {
    s->endFactor = static_cast<float>(event.duration) / static_cast<float>(event.End() - kDeathFadeOutTime);
    s->endFactorKnown = true;
  }
  return static_cast<float>(t - kDeathFadeOutTime) / static_cast<float>(event.duration) * s->endFactor *
         kDeathMaxBands;
}

bool DeathShowsCredits(int t) { return kDeathCentredTime < t && t < kDeathCreditsEndTime; }

void DeathSelectOnBeat(int beatFlag, DeathState* s) {
  if (!beatFlag) return;
  // Adding the count less one is a step back: from 0 the choice goes to 2 or 1, and it does not
  // stay where it was. Without a beat no random number is used.
  int step = (Rand() & 1) ? kDeathCreditCount - 1 : 1;
  s->selected = (s->selected + step) % kDeathCreditCount;
}

const int* DeathSparseSampleIndices() {
  // i × 0.02 × 300 with the float 0.02 taken to double, so that rounding
  // gives 0, 5, 11, 17, … rather than multiples of 6.
  static const std::vector<int> indices = [] {
    std::vector<int> list;
    for (int i = 0; i < kDeathSparseSamples; ++i)
      list.push_back(static_cast<int>(i * static_cast<double>(kSparseStep) * kOutlineSamples));
    return list;
  }();
  // The list is built on the first call and not changed afterwards, so the pointer stays valid for
  // later callers.
  return indices.data();
}

void DeathBlendOutlines(const OutlineSample* a, const OutlineSample* b, float f, float* out) {
  for (int i = 0; i < kOutlineSamples; ++i) {
    out[2 * i] = (1 - f) * a[i].x + f * b[i].x;
    out[2 * i + 1] = (1 - f) * a[i].y + f * b[i].y;
  }
}

// Writes an outer and an inner vertex per sample, plus a closing pair, and returns the vertex
// count. The caller's buffer needs two floats for each: 300 samples make 602 vertices, 1204
// floats. The jitter is added after scaling, so it is up to about 10 units whatever the band's
// size.
int DeathBuildBand(const float* outline, float s, float s2, bool sparse, float* vertices) {
  const int* sparseIndices = DeathSparseSampleIndices();
  int samples = sparse ? kDeathSparseSamples : kOutlineSamples;
  float outer = kFileUnit * s;
  float inner = kFileUnit * s2;
  float* v = vertices;
  for (int n = 0; n < samples; ++n) {
    const float* p = outline + 2 * (sparse ? sparseIndices[n] : n);
    *v++ = kJitterSize * Jitter() + outer * p[0];
    *v++ = kJitterSize * Jitter() + outer * p[1];
    *v++ = kJitterSize * Jitter() + inner * p[0];
    *v++ = kJitterSize * Jitter() + inner * p[1];
  }
  // The first pair again closes the band.
  for (int c = 0; c < 4; ++c) *v++ = vertices[c];
  return 2 * (samples + 1);
}

void DeathEffect::Init() {
  RegisterEffect(this);
  name = "death";
}

void DeathEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
}

float DeathEffect::Load() {
  // The pictures are inverted in place: once only.
  if (loaded) return 1.0f;
  // Set even if some files fail; they are not tried again until Free.
  loaded = true;
  for (int i = 0; i < kDeathOutlineCount; ++i) LoadOutline(i);
  for (int i = 0; i < kDeathCreditCount; ++i) LoadCredit(i);
  return 1.0f;
}

void DeathEffect::Render(int t, EffectEvent* event) {
  float h = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  Set2DProjection();

  float u = 15 * h;
  float turn = 80 * h;
  // Up to 30 units sideways and 22 up or down about the centre.
  float wobbleX = 30 * std::cos(2 * u) * std::cos(4 * u);
  float wobbleY = 22 * std::sin(3 * u) * std::cos(4 * u);
  // Slides in from the right until it is centred at kDeathCentredTime.
  float slide = 0;
  // At the event's start the offset is 320, putting the centre at x = 640 before the wobble. The
  // first test also keeps the divisor above 0.
  if (event->start < kDeathCentredTime && t <= kDeathCentredTime)
    slide = 320 - 320 * static_cast<float>(t - event->start) / static_cast<float>(kDeathCentredTime - event->start);
  draw::Translate(320 + slide + wobbleX, 240 + wobbleY, 0);
  draw::Rotate(turn, 0, 0, 1);

  // A fragment multiplies what lies beneath by its alpha.
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::Zero, draw::BlendFactor::SrcAlpha);
  draw::Disable(draw::Feature::DepthTest);
  draw::Disable(draw::Feature::CullFace);
  draw::DepthMask(false);
  draw::Disable(draw::Feature::Texture2D);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);

  // Frames from t = 100 to 149 share seed 2 and so get the same random sequence. Seeding must come
  // before DrawBands, which draws the jitter.
  Srand(static_cast<unsigned>(t / kJitterPeriodMs));
  float m = 40 * h;
  DrawBands(m, DeathLowerBound(t, *event, &state), h);

  if (DeathShowsCredits(t)) DrawCredits();
  // A black band may have left blending off.
  draw::Enable(draw::Feature::Blend);
}

void DeathEffect::Free() {
  for (auto& outline : outlines) {
    // clear alone would keep the memory; shrink_to_fit asks for it back.
    outline.clear();
    outline.shrink_to_fit();
  }
  for (Image*& picture : credits) {
    ReleaseImage(picture);
    picture = nullptr;
  }
  // Lets the next Load read the files afresh and invert new pixels.
  loaded = false;
  state = DeathState();  // a later run starts as the first one did
}

void ResetDeathState() {
  for (auto& outline : outlines) std::vector<OutlineSample>().swap(outline);
  // Forgets the pictures without releasing them, so Free has to come first if any are held.
  for (auto& credit : credits) credit = nullptr;
  state = DeathState();
  loaded = false;
  std::memset(blended, 0, sizeof blended);
  std::memset(strip, 0, sizeof strip);
}
