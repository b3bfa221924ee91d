/*
 * Shows a picture cut into horizontal bands that are squeezed towards the middle of the screen and
 * tilted, and that unfold in discrete steps, or fold up when reversed. Render maps the time to a
 * step with OrigamiFoldAt, seeds the generator from that fold, and for each band draws one tilt
 * and the pieces OrigamiBandPieces cuts. A fold follows from progress, step count and direction
 * alone, so any frame can be drawn without the ones before it. Load must have run first, as it
 * fetches the picture and mask of one event per call.
 */
#include "effects/origami.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "platform/Random.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

// Staying below pi / 2 keeps the sine below 1 at p = 1, so the step index ends at steps - 1
// instead of reaching steps.
constexpr float kQuarterTurn = 1.570795f;  // just under pi / 2
constexpr unsigned kTiltSeedBase = 51;
constexpr int kTiltRange = 25;  // tilts of -12 to 12 degrees
constexpr int kMaxTilt = 12;
constexpr float kCentreX = 320;
constexpr int kMidline = 240;

// Reused by every frame: one band's pieces.
OrigamiPiece bandPieces[kOrigamiMaxPieces];

float CellWidth(const Image* picture) { return static_cast<float>(picture->Width()) / kOrigamiColumns; }
float BandHeight(const Image* picture) { return static_cast<float>(picture->Height()) / kOrigamiBands; }

}  // namespace

// The sine makes the steps come quickly at first and slowly towards the end. With 10 steps and p =
// 0.5 it gives 0.707, so k is 7, the squeeze 6/9 and the tilt 3/9; reversed, k is 2 and the
// squeeze 1/9. For two or more steps the squeeze stays below 1, as k is at most steps - 1.
OrigamiFold OrigamiFoldAt(float p, int steps, bool reverse) {
  if (steps < 2) return OrigamiFold{0, 1, 0, 0};  // nothing to fold: flat
  int k = static_cast<int>(std::sin(static_cast<double>(p * kQuarterTurn)) * steps);
  if (reverse) k = steps - k - 1;
  // Before the first step the first step's fold is shown.
  if (k < 1) k = 1;
  // The fold of step k is what the last of k steps leaves: squeeze and tilt
  // from step k - 1 of N - 1, and the seed from the k-th draw after
  // Srand(51). The draws before it are skipped rather than made, so any
  // step count costs the same.
  OrigamiFold fold{k, 0, 1, 0};
  fold.squeeze = static_cast<float>(k - 1) / static_cast<float>(steps - 1);
  fold.tilt = 1 - fold.squeeze;
  Srand(kTiltSeedBase);
  SkipRand(static_cast<unsigned long long>(k - 1));
  // The seed depends only on k, so the tilts hold still during a step and change with the next
  // one.
  fold.seed = static_cast<unsigned>(Rand() % kTiltRange);
  return fold;
}

// Cuts each cell of the band along the borders of the picture's texture tiles, so that every piece
// samples a single tile. Coordinates are relative to the band's centre, where Render places the
// origin and turns the band. Returns the number of pieces written; once capacity is reached the
// remaining ones are dropped.
int OrigamiBandPieces(const Image* picture, int band, float squeeze, OrigamiPiece* pieces, int capacity) {
  float cw = CellWidth(picture);
  float ch = BandHeight(picture);
  // Must match the vertical translation in Render, including the truncation, or the band would be
  // drawn off its place and turn about the wrong point.
  int yj = static_cast<int>((band + 0.5f) * ch);
  int count = 0;
  for (int column = 0; column < kOrigamiColumns; ++column) {
    int left = static_cast<int>(column * cw);
    float right = static_cast<float>(left) + cw;
    int top = static_cast<int>(band * ch);
    float bottom = static_cast<float>(top) + ch;
    for (int index = 0; index < picture->tileCount; ++index) {
      const TextureTile& tile = picture->tiles[index];
      // The comparisons include equality, so a tile that only touches the cell's edge also passes
      // and yields a piece without width or height, which still takes up capacity.
      if (!(tile.x <= right && tile.x + tile.w >= left && tile.y <= bottom && tile.y + tile.h >= top)) continue;
      if (count == capacity) return count;
      int cl = std::max(left, tile.x);
      int ct = std::max(top, tile.y);
      int cr = static_cast<int>(std::min(right, static_cast<float>(tile.x + tile.w)));
      int cb = static_cast<int>(std::min(bottom, static_cast<float>(tile.y + tile.h)));
      // Only the distance of the top edge from the midline is scaled: a top of 48 with squeeze 0.5
      // lands at 144, and squeeze 0 puts every top at 240. The height below stays unscaled, so
      // squeezed bands overlap.
      int screenTop = static_cast<int>(static_cast<float>(ct - kMidline) * squeeze) + kMidline;
      OrigamiPiece& piece = pieces[count++];
      piece.tile = index;
      piece.x0 = cl - static_cast<int>(kCentreX);
      piece.x1 = cr - static_cast<int>(kCentreX);
      piece.y0 = screenTop - yj;
      piece.y1 = screenTop - yj + cb - ct;
      // Texture coordinates are fractions of the tile, not of the picture, because each tile is
      // bound as a texture of its own.
      piece.s0 = static_cast<float>(cl - tile.x) / static_cast<float>(tile.w);
      piece.s1 = static_cast<float>(cr - tile.x) / static_cast<float>(tile.w);
      piece.t0 = static_cast<float>(ct - tile.y) / static_cast<float>(tile.h);
      piece.t1 = static_cast<float>(cb - tile.y) / static_cast<float>(tile.h);
    }
  }
  return count;
}

void OrigamiEffect::Init() {
  RegisterEffect(this);
  name = "origami";
}

void OrigamiEffect::AddEvent(int start, int duration, int layer, char* params) {
  OrigamiEvent* event = AppendEvent<OrigamiEvent>(start, duration, layer, params);
  // Without params the tokenizer may still hold another caller's scan.
  if (!params) return;
  // Successive calls continue one scan, so the order is the script's: picture, mask, step count,
  // direction.
  event->pictureName = NextToken(params);
  event->maskName = NextToken(nullptr);
  event->steps = TokenToInt(NextToken(nullptr));
  event->reverse = TokenToInt(NextToken(nullptr)) != 0;
  if (event->steps < 2)
    std::fprintf(stderr, "origami: step count %d at %d ms is below 2; the picture is shown flat\n", event->steps,
                 start);
}

float OrigamiEffect::Load() {
  // Handles one event per call, so progress can be reported between pictures. A missing picture is
  // left null here and reported when the event is first rendered.
  if (auto* event = static_cast<OrigamiEvent*>(loader.Next(events))) {
    event->picture = event->pictureName ? LoadImage(event->pictureName, 1) : nullptr;
    event->mask = event->maskName ? LoadImage(event->maskName, 1) : nullptr;
    if (event->picture) {
      CreateTextures(event->picture, event->mask);
      SetTextureParams(event->picture, draw::TextureFilter::Linear, draw::TextureWrap::Clamp);
    }
  }
  return loader.Progress();
}

void OrigamiEffect::Render(int t, EffectEvent* base) {
  auto* event = static_cast<OrigamiEvent*>(base);
  float p = static_cast<float>(t - event->start) / static_cast<float>(event->duration);

  Set2DProjection();
  draw::Disable(draw::Feature::DepthTest);
  draw::Color(1, 1, 1, 1);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  draw::Enable(draw::Feature::Texture2D);

  Image* picture = event->picture;
  if (picture && picture->tileCount > 0) {
    OrigamiFold fold = OrigamiFoldAt(p, event->steps, event->reverse);
    float ch = BandHeight(picture);
    // Seeded once before the loop: each band takes the next draw in order, so the bands tilt
    // differently but the same way in every frame of a step.
    Srand(fold.seed);
    for (int band = 0; band < kOrigamiBands; ++band) {
      draw::LoadIdentity();
      draw::Translate(kCentreX, static_cast<float>(static_cast<int>((band + 0.5f) * ch)), 0);
      // The draw gives 12 down to -12 degrees, scaled by the fold's tilt, so the bands straighten
      // as the squeeze nears 1.
      draw::Rotate(static_cast<float>(kMaxTilt - Rand() % kTiltRange) * fold.tilt, 0, 0, 1);
      int count = OrigamiBandPieces(picture, band, fold.squeeze, bandPieces, kOrigamiMaxPieces);
      for (int i = 0; i < count; ++i) {
        const OrigamiPiece& piece = bandPieces[i];
        BindTile(picture, piece.tile);
        draw::Begin(draw::Primitive::Quads);
        draw::TexCoord(piece.s0, piece.t0);
        draw::Vertex(piece.x0, piece.y0);
        draw::TexCoord(piece.s0, piece.t1);
        draw::Vertex(piece.x0, piece.y1);
        draw::TexCoord(piece.s1, piece.t1);
        draw::Vertex(piece.x1, piece.y1);
        draw::TexCoord(piece.s1, piece.t0);
        draw::Vertex(piece.x1, piece.y0);
        draw::End();
      }
    }
  } else if (!event->missingReported) {
    std::fprintf(stderr, "origami: \"%s\" cannot be loaded; the event at %d ms is not drawn\n",
                 event->pictureName ? event->pictureName : "", event->start);
    // Limits the message to one per event until Free clears the flag.
    event->missingReported = true;
  }

  draw::Disable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::Blend);
}

// The events themselves stay in the list with their names and settings; only their images go, so
// Load can fetch them again.
void OrigamiEffect::Free() {
  for (EffectEvent* e = events; e; e = e->next) {
    auto* event = static_cast<OrigamiEvent*>(e);
    ReleaseImage(event->picture);
    ReleaseImage(event->mask);
    event->picture = nullptr;
    event->mask = nullptr;
    event->missingReported = false;
  }
  loader.Reset();  // a later Load starts over
}

void ResetOrigamiState() {
  std::memset(bandPieces, 0, sizeof bandPieces);
}
