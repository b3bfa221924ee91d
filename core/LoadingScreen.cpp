/*
 * Draws the loading picture turned in proportion to the work done, with a still title in the
 * corner. PrepareLoadingScreen loads both pictures into file-level pointers, DrawLoadingFrame
 * reads them for each frame, and ReleaseLoadingScreen releases and clears them. A picture that
 * fails to load stays null and is left out of the frame.
 */
#include "core/LoadingScreen.h"

#include <cstdio>

#include "display/GLWindow.h"
#include "display/draw/Draw.h"
#include "resources/Image.h"
#include "display/Texture.h"

namespace {

Image* loadingPicture = nullptr;
Image* titlePicture = nullptr;

Image* LoadOpaque(const char* name) {
  Image* image = LoadImage(name, 1);
  if (image) {
    CreateTextures(image, kAlphaNone);
    // Clamped: drawn larger than texel for pixel (display/RenderScale.h),
    // the tiles' edges would otherwise blend with their far sides.
    SetTextureParams(image, draw::TextureFilter::Linear, draw::TextureWrap::ClampToEdge);
  } else {
    std::fprintf(stderr, "loading screen: \"%s\" cannot be loaded; the loading is shown without it\n", name);
  }
  return image;
}

}  // namespace

void PrepareLoadingScreen() {
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  draw::Disable(draw::Feature::CullFace);
  draw::Color(1, 1, 1, 1);
  draw::Enable(draw::Feature::Texture2D);
  Set2DProjection();

  loadingPicture = LoadOpaque("loading.jpg");
  titlePicture = LoadOpaque("loading_titre.jpg");
}

float LoadingAngle(float progress, float done, float total) {
  // A total of 0 would divide by zero below.
  if (total <= 0) return 0;
  // With progress 0.5, 3 effects done and 7 in all, this gives 3.5 * 180 / 7 = 90 degrees.
  return (progress + done) * 180.0f / total;
}

void DrawLoadingFrame(float progress, float done, float total) {
  draw::ClearColor(0, 0, 0, 0);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  // An effect's Load may have touched the matrices or the colour.
  Set2DProjection();
  draw::Color(1, 1, 1, 1);
  draw::Enable(draw::Feature::Texture2D);

  // Moves the origin to the screen centre, so that the picture, drawn from minus half its size,
  // turns about its own middle.
  draw::Translate(320, 240, 0);
  draw::Rotate(LoadingAngle(progress, done, total), 0, 0, 1);
  if (loadingPicture)
    DrawImageTiles(loadingPicture, static_cast<float>(-(loadingPicture->Width() / 2)),
                   static_cast<float>(-(loadingPicture->Height() / 2)));
  // Drops the move and the turn, which would otherwise carry the title along.
  draw::LoadIdentity();

  if (titlePicture)
    DrawImageTiles(titlePicture, static_cast<float>(640 - titlePicture->Width()),
                   static_cast<float>(480 - titlePicture->Height()));
}

void ReleaseLoadingScreen() {
  ReleaseImage(titlePicture);
  titlePicture = nullptr;
  ReleaseImage(loadingPicture);
  loadingPicture = nullptr;
}
