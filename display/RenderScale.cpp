/*
 * Holds one process-wide whole-number scale, clamped to 1..4 when set, and picks a value for it
 * from a request, the renderer's name and the drawable's size. Choosing doesn't apply the scale:
 * the result has to be passed to SetRenderScale.
 */
#include "display/RenderScale.h"

#include <algorithm>
#include <cstring>

#include "display/PictureFit.h"
#include "display/draw/Draw.h"

namespace {

int currentScale = 1;

constexpr int kPictureHeight = 480;

// The software rasterizer the renderer string names, or null.
const char* SoftwareRasterizer(const char* renderer) {
  if (!renderer) return nullptr;
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (std::strstr(renderer, name)) return name;
  return nullptr;
}

}  // namespace

int RenderScale() { return currentScale; }

void SetRenderScale(int scale) { currentScale = std::clamp(scale, kMinRenderScale, kMaxRenderScale); }

void SetPictureViewport(int x, int y, int width, int height) { draw::PictureViewport(x, y, width, height); }

void SetPictureLineWidth(float width) { draw::PictureLineWidth(width); }

void SetPicturePointSize(float size) { draw::PicturePointSize(size); }

ScaleChoice ChooseRenderScale(int asked, int drawableWidth, int drawableHeight, const char* renderer) {
  ScaleChoice choice;
  if (asked != kAutoRenderScale) {
    choice.scale = std::clamp(asked, kMinRenderScale, kMaxRenderScale);
    choice.reason = "scale " + std::to_string(choice.scale) + " (asked)";
    return choice;
  }
  // Tested before the window's size, so the choice keeps its default scale of 1 however large the
  // drawable is.
  if (const char* software = SoftwareRasterizer(renderer)) {
    choice.reason = std::string("scale 1 (software rasterizer ") + software + ")";
    return choice;
  }
  PictureRect place = FitPicture(drawableWidth, drawableHeight);
  // Whole division rounds down, so the picture still fits: 1920 x 1080 gives 1080 / 480 = 2. Below
  // 480 rows the 0 is raised to 1.
  choice.scale = std::clamp(place.height / kPictureHeight, kMinRenderScale, kMaxRenderScale);
  choice.reason = "scale " + std::to_string(choice.scale) + " (window " + std::to_string(drawableWidth) + " x " +
                  std::to_string(drawableHeight) + ")";
  return choice;
}

int ScaleForHeight(int pictureHeight) {
  // Adding half of 480 rounds to the nearest: 720 gives 2, 719 gives 1.
  int nearest = (pictureHeight + kPictureHeight / 2) / kPictureHeight;
  return std::clamp(nearest, kMinRenderScale, kMaxRenderScale);
}
