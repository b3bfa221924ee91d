/*
 * Cuts an image into tiles whose sides are powers of two and handles one OpenGL texture per tile.
 * Both CreateTextures overloads only choose where alpha comes from; BuildTiles then replaces the
 * old tiles, lays out the new ones and has UploadTile copy the texels. SetTextureParams, BindTile
 * and DrawImageTiles work on the finished tile array. All of it needs a current GL context, and
 * the texture binding is left on whichever tile was handled last.
 */
#include "resources/Texture.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "resources/Image.h"

namespace {

// How many powers of two, largest first, add up to the size (1 for 0).
int CountParts(int size) {
  int parts = 1;
  // For 100 the rest runs 36, 4, 0, which gives three parts: 64, 32 and 4.
  for (int rest = size - LargestPowerOfTwo(size); rest > 0; rest -= LargestPowerOfTwo(rest)) parts++;
  return parts;
}

// Must differ from kAlphaNone and kAlphaFromPixels, since UploadTile compares the kind with both.
constexpr int kAlphaFromMask = 2;

// Where a tile's alpha comes from.
struct AlphaSource {
  // A mask is set exactly when kind is kAlphaFromMask. UploadTile sizes its buffer by kind but
  // writes the mask byte by pointer, so the two must agree.
  int kind = kAlphaNone;
  const Image* mask = nullptr;
};

// The alpha a mask gives at picture position (x, y): its own pixel there,
// the luminance for a colour mask, 0 outside the mask.
unsigned char MaskAlpha(const Image* mask, int x, int y) {
  const unsigned char* pixels = mask->Pixels();
  int width = mask->Width();
  int height = mask->Height() < 0 ? -mask->Height() : mask->Height();
  int channels = mask->Channels();
  if (!pixels || channels <= 0 || x >= width || y >= height) return 0;
  // A negative height means bottom-up rows: with height -4, y = 0 reads stored row 3.
  int row = mask->Height() < 0 ? height - 1 - y : y;
  const unsigned char* p = pixels + (static_cast<size_t>(row) * width + x) * channels;
  if (channels < 3) return p[0];
  // The weights add up to 256, so the shift by 8 maps white to exactly 255.
  return static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
}

void UploadTile(const Image* image, const TextureTile& tile, const AlphaSource& alpha) {
  int channels = image->Channels();
  const unsigned char* pixels = image->Pixels();
  // Images with other channel counts, and empty tiles, keep their texture name but get no texels.
  if (!pixels || tile.w <= 0 || tile.h <= 0 || (channels != 1 && channels != 3)) return;
  int width = image->Width();

  int components = channels;
  GLenum format = channels == 1 ? GL_LUMINANCE : GL_RGB;
  if (alpha.kind != kAlphaNone) {
    components = channels + 1;
    format = channels == 1 ? GL_LUMINANCE_ALPHA : GL_RGBA;
  }
  std::vector<unsigned char> texels(static_cast<size_t>(tile.w) * tile.h * components);
  unsigned char* out = texels.data();
  for (int y = tile.y; y < tile.y + tile.h; ++y) {
    for (int x = tile.x; x < tile.x + tile.w; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * channels;
      if (alpha.kind == kAlphaFromPixels) {
        // The colour is plain white and the picture becomes the alpha: the grey value, or the
        // green channel of a colour picture.
        for (int c = 0; c < channels; ++c) *out++ = 255;
        *out++ = channels == 1 ? p[0] : p[1];
        continue;
      }
      for (int c = 0; c < channels; ++c) *out++ = p[c];
      if (alpha.mask) *out++ = MaskAlpha(alpha.mask, x, y);
    }
  }
  // Rows are packed without padding, so tiles 1 or 2 texels wide upload right.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, components, tile.w, tile.h, 0, format, GL_UNSIGNED_BYTE, texels.data());
}

void BuildTiles(Image* image, const AlphaSource& alpha) {
  if (!image) return;
  // A zero or negative size becomes 0, for which CountParts still gives one part, so the tile
  // array is never empty.
  int width = image->Width() > 0 ? image->Width() : 0;
  // Rows stored bottom-up are not cut: such an image gets one empty row of tiles.
  int height = image->Height() > 0 ? image->Height() : 0;
  int columns = CountParts(width);
  int rows = CountParts(height);

  // The GL names live in the tile array, so they must be deleted before the array is. Index 0
  // stands for all tiles here and in GenTileTextures.
  DeleteTileTextures(image, 0);
  delete[] image->tiles;
  image->tileCount = columns * rows;
  image->tiles = new TextureTile[image->tileCount]();
  GenTileTextures(image, 0);

  int index = 0;
  int x0 = 0;
  // Tiles are stored column by column. A 100 by 50 image has columns 64, 32, 4 and rows 32, 16, 2;
  // tile 4 is then at (64, 32) and measures 32 by 16.
  for (int restWidth = width, column = 0; column < columns; ++column) {
    int w = LargestPowerOfTwo(restWidth);
    int y0 = 0;
    for (int restHeight = height, row = 0; row < rows; ++row) {
      int h = LargestPowerOfTwo(restHeight);
      TextureTile& tile = image->tiles[index++];
      tile.x = x0;
      tile.y = y0;
      tile.w = w;
      tile.h = h;
      glBindTexture(GL_TEXTURE_2D, tile.texture);
      UploadTile(image, tile, alpha);
      y0 += h;
      restHeight -= h;
    }
    x0 += w;
    restWidth -= w;
  }
}

}  // namespace

// Comparing with n / 2 keeps the doubling from overflowing. For 100, value stops at 64 because 64
// exceeds 50.
int LargestPowerOfTwo(int n) {
  if (n < 1) return 0;
  int value = 1;
  while (value <= n / 2) value *= 2;
  return value;
}

void CreateTextures(Image* image, int alphaSource) {
  AlphaSource alpha;
  // Any value other than kAlphaFromPixels, including that of kAlphaFromMask, means no alpha.
  alpha.kind = alphaSource == kAlphaFromPixels ? kAlphaFromPixels : kAlphaNone;
  BuildTiles(image, alpha);
}

void CreateTextures(Image* image, Image* mask) {
  AlphaSource alpha;
  if (mask) {
    alpha.kind = kAlphaFromMask;
    alpha.mask = mask;
  }
  BuildTiles(image, alpha);
}

// UploadTile fills just mipmap level 0, while GL's default minifying filter expects a full chain,
// so tiles need a filter without mipmaps from here before they can be sampled. Returns the number
// of tiles set.
int SetTextureParams(Image* image, int minFilter, int magFilter, int wrapS, int wrapT) {
  if (!image || !image->tiles) return 0;
  for (int i = 0; i < image->tileCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, image->tiles[i].texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
  }
  return image->tileCount;
}

// Returns 0 and leaves the current binding alone when there is no such tile.
unsigned BindTile(Image* image, int index) {
  if (!image || !image->tiles || index < 0 || index >= image->tileCount) return 0;
  unsigned texture = image->tiles[index].texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  return texture;
}

// Index 0 deletes the textures of all tiles; another index deletes that one tile's texture.
void DeleteTileTextures(Image* image, int index) {
  if (!image || !image->tiles) return;
  int first = index == 0 ? 0 : index;
  int last = index == 0 ? image->tileCount : index + 1;
  if (first < 0 || last > image->tileCount) return;
  for (int i = first; i < last; ++i) {
    GLuint texture = image->tiles[i].texture;
    if (texture) glDeleteTextures(1, &texture);
    // Zeroed so that a second call does not delete a name GL may have handed out again.
    image->tiles[i].texture = 0;
  }
}

// Overwrites the names the tiles hold, so DeleteTileTextures has to run first, as in BuildTiles.
unsigned GenTileTextures(Image* image, int index) {
  if (!image || !image->tiles || index < 0 || index >= image->tileCount) return 0;
  int first = index == 0 ? 0 : index;
  int last = index == 0 ? image->tileCount : index + 1;
  for (int i = first; i < last; ++i) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    image->tiles[i].texture = texture;
  }
  return image->tiles[index].texture;
}

// The image must not be null. Texture row 0 is the first row of pixels and lies at the smaller y,
// so the picture is upright where y grows downwards.
void DrawImageTiles(Image* image, float left, float top) {
  for (int i = 0; i < image->tileCount; ++i) {
    const TextureTile& tile = image->tiles[i];
    float x0 = left + static_cast<float>(tile.x);
    float y0 = top + static_cast<float>(tile.y);
    // Binding is not allowed between glBegin and glEnd, so each tile gets its own pair.
    BindTile(image, i);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y0 + tile.h);
    glTexCoord2f(1, 1);
    glVertex2f(x0 + tile.w, y0 + tile.h);
    glTexCoord2f(1, 0);
    glVertex2f(x0 + tile.w, y0);
    glEnd();
  }
}
