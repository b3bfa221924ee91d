#pragma once
// Pictures cut into power-of-two textures ("tiles") that cover them exactly,
// column by column, each drawn as one quad with texture coordinates (0, 0)
// at its top left to (1, 1) at its bottom right. The tiles are the drawing
// layer's textures (display/draw/Textures.h); an image that has tiles
// releases them when it goes (Image::releaseTiles).
#include "display/draw/Textures.h"

class Image;

struct TextureTile {
  draw::TextureId texture = 0;  // 0 when none
  int x = 0;             // left edge in the picture
  int y = 0;             // top edge in the picture (rows from the top)
  int w = 0;             // width, a power of two
  int h = 0;             // height, a power of two
};

// Alpha sources of CreateTextures besides a mask picture.
constexpr int kAlphaNone = 0;       // the picture as it is, opaque
constexpr int kAlphaFromPixels = 1; // white, the picture's own pixels give the alpha

// (Re)builds all tiles of the image and uploads their texels. Sets no
// texture parameters: call SetTextureParams afterwards.
void CreateTextures(Image* image, int alphaSource);
// The same with the alpha taken from a mask picture (null: opaque). The mask
// is read at the same pixel position; outside the mask the alpha is 0, and a
// colour mask gives its luminance.
void CreateTextures(Image* image, Image* mask);

// Deletes the image's tiles, or hands them back to the kept tiles they came from.
void ReleaseTiles(Image* image);

// While the data files are kept (resources/DataFileCache.h, the edit mode),
// CreateTextures hands out the textures it built before from the same
// pixels with the same alpha instead of uploading them again, with the
// parameters of a new texture, so they draw what new ones would. A
// rebuild is one round: tiles that no CreateTextures of the round asked for
// and no image holds are deleted when it ends.
void BeginKeptTilesRound();
void EndKeptTilesRound();

// Sets both filters and both wrap modes on every tile; returns the tile count.
int SetTextureParams(Image* image, draw::TextureFilter minifying, draw::TextureFilter magnifying,
                     draw::TextureWrap wrapS, draw::TextureWrap wrapT);
// The same filter both ways and the same wrap on both axes, as the effects set them.
int SetTextureParams(Image* image, draw::TextureFilter filter, draw::TextureWrap wrap);

// Binds the tile's texture and returns it (0 for an
// index out of range, which binds no texture).
unsigned BindTile(Image* image, int index);

// Index 0: deletes every tile's texture; otherwise that one tile's.
void DeleteTileTextures(Image* image, int index);
// Index 0: a new texture name for every tile; otherwise for that one tile.
// Returns the name of the tile at the index.
unsigned GenTileTextures(Image* image, int index);

// The largest power of two not above n; 0 for n below 1.
int LargestPowerOfTwo(int n);

// Draws every tile of the image as one textured quad, the picture's top left
// corner at (left, top): texture coordinates (0, 0) at a tile's top left to
// (1, 1) at its bottom right.
void DrawImageTiles(Image* image, float left, float top);
