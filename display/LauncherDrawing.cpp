/*
 * Copies picture bytes into a surface of three bytes per pixel, clipping each shape to the surface
 * before touching memory. The ring's bounds tie two calls together: DrawFocusRing returns them and
 * EraseFocusRing needs them later to restore the same pixels, both through ForEachRingPixel.
 * StepSparkles restores from the backdrop, not from what was on the surface, so controls that a
 * sparkle crosses have to be drawn again after it.
 */
#include "display/LauncherDrawing.h"

#include <algorithm>
#include <cstring>

#include "resources/Image.h"

namespace {

constexpr unsigned char kWhite = 255;
constexpr unsigned char kBlack = 0;

// The three stored bytes of a picture's pixel (a grey one repeated).
void StoredBytes(const Image& picture, int x, int y, unsigned char out[3]) {
  int channels = picture.Channels();
  // Rows are taken as packed, with no padding, unlike the surface's, which follow its pitch.
  const unsigned char* pixel =
      picture.Pixels() + (static_cast<size_t>(y) * picture.Width() + x) * static_cast<size_t>(channels);
  // One or two channels repeat the first byte; a fourth channel is ignored.
  for (int c = 0; c < 3; ++c) out[c] = channels >= 3 ? pixel[c] : pixel[0];
}

unsigned char* SurfacePixel(const PictureSurface& surface, int x, int y) {
  return surface.pixels + static_cast<size_t>(y) * surface.pitch + static_cast<size_t>(x) * 3;
}

bool Drawable(const Image* picture) {
  return picture && picture->Pixels() && picture->Width() > 0 && picture->Height() > 0 && picture->Channels() > 0;
}

void DrawPicture(const Image* picture, int left, int top, bool exchangeRedAndBlue, const PictureSurface& surface) {
  if (!Drawable(picture)) return;
  // Clipping moves the start, not the picture: with left -5 and width 20, columns 0 to 14 are
  // filled from picture columns 5 to 19. A picture wholly outside leaves an empty range.
  int x0 = std::max(left, 0), x1 = std::min(left + picture->Width(), surface.width);
  int y0 = std::max(top, 0), y1 = std::min(top + picture->Height(), surface.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      unsigned char bytes[3];
      StoredBytes(*picture, x - left, y - top, bytes);
      if (exchangeRedAndBlue) std::swap(bytes[0], bytes[2]);
      std::memcpy(SurfacePixel(surface, x, y), bytes, 3);
    }
  }
}

// Calls paint(x, y, line) for each pixel of the ring's frame inside the
// surface, line 0 being the frame's outermost.
template <typename Paint>
void ForEachRingPixel(const FocusRingBounds& ring, const PictureSurface& surface, Paint paint) {
  int x0 = std::max(ring.left, 0), x1 = std::min(ring.right, surface.width);
  int y0 = std::max(ring.top, 0), y1 = std::min(ring.bottom, surface.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // The distance to the nearest edge, measured on the unclipped ring, so a side beyond the
      // surface stays cut off. In a 10 × 10 ring at 0, 0, pixel (1, 5) gives 1 and is painted; (2,
      // 5) gives 2 and is skipped.
      int line = std::min(std::min(x - ring.left, ring.right - 1 - x), std::min(y - ring.top, ring.bottom - 1 - y));
      if (line < kFocusRingWidth) paint(x, y, line);
    }
  }
}

}  // namespace

void CopyBackdrop(const Image& backdrop, const PictureSurface& surface) {
  DrawPicture(&backdrop, 0, 0, false, surface);
}

void DrawLauncherControls(const Launcher& launcher, const PictureSurface& surface) {
  for (int i = 0; i < kLauncherCheckBoxCount; ++i) {
    const LauncherCheckBox& box = launcher.checkBoxes[i];
    DrawPicture(DrawnCheckBoxPicture(launcher, i), box.x, box.y, false, surface);
  }
  for (int i = 0; i < kLauncherButtonCount; ++i) {
    const LauncherButton& button = launcher.buttons[i];
    DrawPicture(DrawnButtonPicture(launcher, i), button.x, button.y, true, surface);
  }
}

FocusRingBounds DrawFocusRing(const Launcher& launcher, const PictureSurface& surface) {
  FocusRingBounds ring;
  int x, y, width, height;
  // The empty bounds returned here make a later EraseFocusRing do nothing.
  if (!FocusedControlBounds(launcher, &x, &y, &width, &height)) return ring;
  // With gap and width both 2, a 30 × 40 picture at (10, 20) gets the ring {6, 16, 44, 64}.
  const int out = kFocusRingGap + kFocusRingWidth;
  ring = {x - out, y - out, x + width + out, y + height + out};
  ForEachRingPixel(ring, surface, [&](int px, int py, int line) {
    std::memset(SurfacePixel(surface, px, py), line == 0 ? kBlack : kWhite, 3);
  });
  return ring;
}

void EraseFocusRing(const FocusRingBounds& ring, const Image& backdrop, const PictureSurface& surface) {
  if (!Drawable(&backdrop)) return;
  ForEachRingPixel(ring, surface, [&](int x, int y, int) {
    if (x < backdrop.Width() && y < backdrop.Height()) StoredBytes(backdrop, x, y, SurfacePixel(surface, x, y));
  });
}

void StepSparkles(std::vector<Sparkle>& sparkles, const Image& backdrop, const PictureSurface& surface) {
  const int width = std::min(backdrop.Width(), surface.width);
  const int height = std::min(backdrop.Height(), surface.height);
  // Also keeps the divisions by width below from dividing by zero.
  if (!Drawable(&backdrop) || width <= 0 || height <= 0) return;
  for (Sparkle& sparkle : sparkles) {
    int i = SparklePixel(sparkle, width, height);
    // Restoring comes before moving, as the old position is kept nowhere else. The index splits
    // back into column and row: 1930 at width 640 is column 10, row 3.
    StoredBytes(backdrop, i % width, i / width, SurfacePixel(surface, i % width, i / width));
    MoveSparkle(sparkle, width);
    i = SparklePixel(sparkle, width, height);
    std::memset(SurfacePixel(surface, i % width, i / width), kWhite, 3);
  }
}
