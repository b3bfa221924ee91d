#include "core/LoadingScreen.h"

#include <GL/gl.h>

#include <cstdio>

#include "display/GLWindow.h"
#include "resources/Image.h"
#include "resources/Texture.h"

namespace {

Image* loadingPicture = nullptr;
Image* titlePicture = nullptr;

Image* LoadOpaque(const char* name) {
  Image* image = LoadImage(name, 1);
  if (image) {
    CreateTextures(image, kAlphaNone);
    // Clamped: drawn larger than texel for pixel (display/RenderScale.h),
    // the tiles' edges would otherwise blend with their far sides.
    SetTextureParams(image, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  } else {
    std::fprintf(stderr, "loading screen: \"%s\" cannot be loaded; the loading is shown without it\n", name);
  }
  return image;
}

}  // namespace

void PrepareLoadingScreen() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  Set2DProjection();

  loadingPicture = LoadOpaque("loading.jpg");
  titlePicture = LoadOpaque("loading_titre.jpg");
}

float LoadingAngle(float progress, float done, float total) {
  if (total <= 0) return 0;
  return (progress + done) * 180.0f / total;
}

void DrawLoadingFrame(float progress, float done, float total) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // An effect's Load may have touched the matrices or the colour.
  Set2DProjection();
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);

  glTranslatef(320, 240, 0);
  glRotatef(LoadingAngle(progress, done, total), 0, 0, 1);
  if (loadingPicture)
    DrawImageTiles(loadingPicture, static_cast<float>(-(loadingPicture->Width() / 2)),
                   static_cast<float>(-(loadingPicture->Height() / 2)));
  glLoadIdentity();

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
