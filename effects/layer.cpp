/*
 * Covers the frame with rolling stripes, drifting scratches, short ribbons and grain, in that
 * order. Load takes one stripe picture per call, and its first call also creates the scratches and
 * the noise texture. Render gets the numbers for each part from a step function that re-seeds the
 * generator from the time, so no part depends on how many draws the one before it made. The roll
 * offset, the shake and the scratches persist between frames, so the result also depends on which
 * frames were rendered before.
 */
#include "effects/layer.h"

#include <cmath>
#include <cstdio>

#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

const char* const LayerStripeNames[kLayerStripeCount] = {"layer_rayure_phat.jpg", "layer_rayure_thin.jpg"};

namespace {

constexpr int kThinStripe = 1;
constexpr int kNoiseSize = 512;
// r mod 1337 scaled to the screen width and to [0, 1).
constexpr float kScratchXFactor = 0.47868362f;
constexpr float kScratchUnitFactor = 0.00074794318f;
// r mod 16664 scaled to [0, 1).
constexpr float kUnitFactor = 6.0009603e-05f;
// Applied once per roll step, so a shake halves in about 346 frames, whatever their length in
// milliseconds.
constexpr float kShakeDecay = 0.998f;
// A life starts below 1, so a scratch lasts at most 50 frames.
constexpr float kScratchFade = 0.02f;
constexpr int kStrandSeedPeriod = 50;  // ms

Image* stripes[kLayerStripeCount] = {};
// Counts the stripe pictures tried, loaded or not, and so tells Load which one comes next.
int loadCalls = 0;
LayerScratch scratches[kLayerScratchCount];
Image* noise = nullptr;
Image* noiseAlpha = nullptr;
// In screen heights. Jumps add to it and it is not wrapped itself; only the position derived from
// it is.
float rollOffset = 0;
// A fraction of the screen width, from 0 to below 1.
float shake = 0;

// A picture that can be rolled: loaded, with tiles and a height to step by.
bool Drawable(const Image* picture) { return picture && picture->tileCount > 0 && picture->Height() > 0; }

float ScratchUnit() { return static_cast<float>(Rand() % 1337) * kScratchUnitFactor; }
float ScratchX() { return static_cast<float>(Rand() % 1337) * kScratchXFactor; }
// From -2 to just under 2 pixels per frame, negative to the left.
float ScratchVelocity() { return (ScratchUnit() - 0.5f) * 4; }

// A new scratch draws its place first; a renewed one its life first.
void CreateScratch(LayerScratch& scratch) {
  scratch.x = ScratchX();
  scratch.life = ScratchUnit();
  scratch.velocity = ScratchVelocity();
}

void RenewScratch(LayerScratch& scratch) {
  scratch.life = ScratchUnit();
  scratch.x = ScratchX();
  scratch.velocity = ScratchVelocity();
}

// Coloured noise with a sparse alpha: about half the pixels are clear.
void CreateNoise() {
  noise = CreateImage(kNoiseSize, kNoiseSize, 3, true);
  noiseAlpha = CreateImage(kNoiseSize, kNoiseSize, 1, true);
  unsigned char* colour = noise->Pixels();
  unsigned char* alpha = noiseAlpha->Pixels();
  for (int i = 0; i < kNoiseSize * kNoiseSize; ++i) {
    colour[3 * i] = static_cast<unsigned char>(Rand());
    colour[3 * i + 1] = static_cast<unsigned char>(Rand());
    colour[3 * i + 2] = static_cast<unsigned char>(Rand());
    // Low bytes 129 to 255 pass, 127 values of 256. A passing pixel takes a fifth draw for its
    // alpha, so the number of draws per pixel varies.
    alpha[i] = (Rand() & 255) > 128 ? static_cast<unsigned char>(Rand()) : 0;
  }
  CreateTextures(noise, noiseAlpha);
  SetTextureParams(noise, draw::TextureFilter::Nearest, draw::TextureWrap::Repeat);
}

// Brings g into [-h, h] as stepping by h would, but in one step: a huge
// roll speed would otherwise loop for ever once h is below g's precision.
// Below 2^24 every step is exact, so the result is the same.
float WrapRoll(float g, float h) {
  if (g < -h) {
    float r = std::fmod(g, h);
    return r == 0 ? -h : r;
  }
  if (g > h) {
    // An exact multiple must end on h, not 0, because stepping stops as soon as g is no longer
    // above h: with h = 480, 960 becomes 480 and 1000 becomes 40. The negative side mirrors this.
    float r = std::fmod(g, h);
    return r == 0 ? h : r;
  }
  return g;
}

// Leaves the pictures and the noise alone, so Load can call it before creating anything and Free
// after releasing them.
void ResetState() {
  loadCalls = 0;
  rollOffset = 0;
  shake = 0;
  for (LayerScratch& scratch : scratches) scratch = LayerScratch();
}

}  // namespace

// The position is the persistent offset plus the event's progress times its speed, turned into
// pixels and wrapped to one stripe height. The first draw after seeding is discarded here and in
// the other step functions; dropping that call would shift every later decision.
LayerRoll AdvanceLayerRoll(int t, float p, float jumpChance, float rollSpeed, int stripeHeight) {
  float h = static_cast<float>(stripeHeight);
  Srand(static_cast<unsigned>(t));
  Rand();
  // A chance of 20 accepts the residues 0 to 19, about 2 % of frames. The jump is stored in screen
  // heights: with h = 480 it is 0.75, which the factor 480 below turns into 360 pixels.
  if (static_cast<float>(Rand() % 1000) < jumpChance) rollOffset += 360.0f / h;
  LayerRoll roll;
  roll.g = WrapRoll((rollOffset + p * rollSpeed) * 480, h);
  // Decided by a draw of its own, so a shake can come without a jump. The new value replaces the
  // old one and is already decayed once in this frame.
  if (static_cast<float>(Rand() % 1000) < jumpChance) shake = static_cast<float>(Rand() % 16664) * kUnitFactor;
  shake *= kShakeDecay;
  roll.x = shake * 640;
  roll.top = static_cast<int>(roll.g);
  // Moves the first copy up so that no gap opens above it: with h = 480, g = 40 gives -440 and the
  // next copy starts at 40. A negative g already starts above the screen.
  if (roll.g > 0) roll.top -= stripeHeight;
  return roll;
}

void AdvanceLayerScratches(int t) {
  Srand(static_cast<unsigned>(t));
  Rand();
  for (LayerScratch& scratch : scratches) {
    scratch.x += scratch.velocity;
    // A zero life falls below 0 in the next statement, so a scratch that leaves the screen is
    // replaced in the same frame.
    if (scratch.x < 0 || scratch.x > 640) scratch.life = 0;
    scratch.life -= kScratchFade;
    if (scratch.life < 0) RenewScratch(scratch);
  }
}

// The integer division gives all times from 1000 to 1049 ms the seed 20, so the strands hold still
// for 50 ms and then change together.
LayerStrands MakeLayerStrands(int t) {
  Srand(static_cast<unsigned>(t / kStrandSeedPeriod));
  Rand();
  LayerStrands strands;
  // At most 9, which is what both the strand array and each strand's point array can hold.
  strands.count = Rand() % 10;
  for (int i = 0; i < strands.count; ++i) {
    LayerStrand& strand = strands.strand[i];
    strand.x = Rand() % 640;
    strand.y = Rand() % 480;
    strand.dy = Rand() % 5;
    strand.dx = Rand() % 5;
    Rand();
    for (int j = 0; j < strands.count; ++j) {
      // Each point lies within 20 pixels of the strand's start, not of the previous point, so a
      // ribbon folds back and forth around one spot.
      strand.points[j][0] = strand.x + Rand() % 41 - 20;
      strand.points[j][1] = strand.y + Rand() % 41 - 20;
    }
  }
  return strands;
}

LayerGrain MakeLayerGrain(int t) {
  Srand(static_cast<unsigned>(t));
  Rand();
  LayerGrain grain;
  grain.s = static_cast<float>(Rand() % 16664) * kUnitFactor;
  grain.u = static_cast<float>(Rand() % 16664) * kUnitFactor;
  return grain;
}

float LayerRollOffset() { return rollOffset; }
float LayerShake() { return shake; }
const LayerScratch* LayerScratches() { return scratches; }

void LayerEffect::Init() {
  RegisterEffect(this);
  name = "layer";
}

void LayerEffect::AddEvent(int start, int duration, int layer, char* params) {
  LayerEvent* event = AppendEvent<LayerEvent>(start, duration, layer, params);
  // Without params the tokenizer may still hold another caller's scan.
  if (!params) return;
  // The first call starts the scan of params and the ones with nullptr continue it, so the three
  // reads must stay in script order with no other scan between them.
  event->stripeIndex = TokenToInt(NextToken(params));
  event->jumpChance = TokenToFloat(NextToken(nullptr));
  event->rollSpeed = TokenToFloat(NextToken(nullptr));
  // The bad index is kept in the event; Render checks the range again and skips only the rolling
  // stripes.
  if (event->stripeIndex < 0 || event->stripeIndex >= kLayerStripeCount)
    std::fprintf(stderr, "layer: stripe index %d at %d ms names no stripe picture (0 or 1); no stripes roll\n",
                 event->stripeIndex, start);
}

// Returns 0.5 after the first call and 1 after the second. A failed picture still counts as a
// step, so loading goes on to the end.
float LayerEffect::Load() {
  if (loadCalls >= kLayerStripeCount) return 1;
  if (loadCalls == 0) ResetState();
  const char* name = LayerStripeNames[loadCalls];
  Image* picture = LoadImage(name, 1);
  stripes[loadCalls] = picture;
  if (picture) {
    CreateTextures(picture, kAlphaFromPixels);
    SetTextureParams(picture, draw::TextureFilter::Nearest, draw::TextureWrap::Clamp);
  }
  if (!Drawable(picture)) std::fprintf(stderr, "layer: \"%s\" cannot be loaded; its stripes are not drawn\n", name);

  // Tied to the first call, not to its picture, so the scratches and the grain exist even if that
  // picture is missing.
  if (loadCalls == 0) {
    for (LayerScratch& scratch : scratches) CreateScratch(scratch);
    CreateNoise();
  }
  loadCalls++;
  return static_cast<float>(loadCalls) / kLayerStripeCount;
}

void LayerEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<LayerEvent*>(base);
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);
  bool indexValid = event->stripeIndex >= 0 && event->stripeIndex < kLayerStripeCount;
  Image* stripe = indexValid ? stripes[event->stripeIndex] : nullptr;
  Image* thin = stripes[kThinStripe];

  Set2DProjection();
  draw::Enable(draw::Feature::Texture2D);
  BindTile(stripe, 0);
  draw::Disable(draw::Feature::DepthTest);
  draw::DepthMask(false);
  // Not cleared here: later effects that clear without setting their own get it.
  draw::ClearColor(0.9f, 0.5f, 0.1f, 0);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);

  // Rolling stripes. Without a stripe picture nothing rolls and the roll
  // state stays as it is; the scratches then start as for a roll at 0.
  float g = 0;
  draw::Color(0, 0, 0, 1);
  if (Drawable(stripe)) {
    int h = stripe->Height();
    // Drawable has ensured a positive height, which the division and the wrapping inside need.
    LayerRoll roll = AdvanceLayerRoll(t, p, event->jumpChance, event->rollSpeed, h);
    g = roll.g;
    for (int y = roll.top; y < 480; y += h) DrawImageTiles(stripe, roll.x, static_cast<float>(y));
  }

  // Scratches: thin stripes at each scratch's x, from a random height down.
  AdvanceLayerScratches(t);
  draw::Color(0, 0, 0, 0.7f);
  if (Drawable(thin)) {
    int h1 = thin->Height();
    for (const LayerScratch& scratch : scratches) {
      // These draws continue the sequence AdvanceLayerScratches leaves, so nothing that uses the
      // generator may come between. The heights change in every frame even while a scratch keeps
      // its x.
      int y = Rand() % 480;
      if (g > 0) y -= h1;
      for (; y < 480; y += h1) DrawImageTiles(thin, scratch.x, static_cast<float>(y));
    }
  }

  // Strands: short ribbons of faint black.
  LayerStrands strands = MakeLayerStrands(t);
  draw::Disable(draw::Feature::Texture2D);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Color(0, 0, 0, 0.2f);
  for (int i = 0; i < strands.count; ++i) {
    const LayerStrand& strand = strands.strand[i];
    draw::Begin(draw::Primitive::QuadStrip);
    // Each pair of vertices is one point and the same point moved by (dx, dy), which gives the
    // ribbon a constant offset of at most 4 pixels each way. A count of 3 makes four pairs and so
    // three quads.
    draw::Vertex(strand.x, strand.y);
    draw::Vertex(strand.x + strand.dx, strand.y + strand.dy);
    for (int j = 0; j < strands.count; ++j) {
      draw::Vertex(strand.points[j][0], strand.points[j][1]);
      draw::Vertex(strand.points[j][0] + strand.dx, strand.points[j][1] + strand.dy);
    }
    draw::End();
  }

  // Grain: the noise at 40 % over the whole screen, shifted at random.
  draw::Color(0.4f, 0.4f, 0.4f, 1);
  draw::Enable(draw::Feature::Texture2D);
  BindTile(noise, 0);
  LayerGrain grain = MakeLayerGrain(t);
  if (noise) {
    draw::Begin(draw::Primitive::Quads);
    // The coordinates run up to one past the random offset, so the noise covers the screen exactly
    // once and relies on the Repeat wrap set in CreateNoise.
    draw::TexCoord(grain.s, grain.u);
    draw::Vertex(0, 0);
    draw::TexCoord(grain.s, grain.u + 1);
    draw::Vertex(0, 480);
    draw::TexCoord(grain.s + 1, grain.u + 1);
    draw::Vertex(640, 480);
    draw::TexCoord(grain.s + 1, grain.u);
    draw::Vertex(640, 0);
    draw::End();
  }

  draw::Enable(draw::Feature::DepthTest);
  draw::DepthMask(true);
  draw::Disable(draw::Feature::Blend);
}

// Clearing the load count through ResetState is what lets a later Load fetch the pictures again.
void LayerEffect::Free() {
  for (Image*& picture : stripes) {
    ReleaseImage(picture);
    picture = nullptr;
  }
  ReleaseImage(noise);
  ReleaseImage(noiseAlpha);
  noise = nullptr;
  noiseAlpha = nullptr;
  ResetState();
}

void ResetLayerState() {
  for (auto& stripe : stripes) stripe = nullptr;
  loadCalls = 0;
  for (auto& scratch : scratches) scratch = LayerScratch();
  noise = nullptr;
  noiseAlpha = nullptr;
  rollOffset = 0;
  shake = 0;
}
