/*
 * Cuts a picture into power-of-two tiles, one texture each, and sets up, draws and deletes them.
 * Both CreateTextures forms only settle where the alpha comes from; BuildTiles then releases the
 * old tiles, lays out new ones and uploads their texels. While data files are kept, it also enters
 * the result in a shared list under a key of sizes and pixel hashes, so that a later image with
 * equal pixels can take over the textures. An entry has at most one holder, and the image's
 * tilesKept flag tells ReleaseTiles whether to delete the textures or just give up the hold.
 */
#include "display/Texture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/draw/Draw.h"
#include "resources/DataFileCache.h"
#include "resources/Image.h"

namespace {

// How many powers of two, largest first, add up to the size (1 for 0).
int CountParts(int size) {
  // Starts at 1 so that even an empty picture gets a tile, which keeps index 0 valid. 640 = 512 +
  // 128 gives 2; 480 = 256 + 128 + 64 + 32 gives 4.
  int parts = 1;
  for (int rest = size - LargestPowerOfTwo(size); rest > 0; rest -= LargestPowerOfTwo(rest)) parts++;
  return parts;
}

constexpr int kAlphaFromMask = 2;

// Where a tile's alpha comes from.
struct AlphaSource {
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
  // A negative height marks rows stored bottom-up, so the row is mirrored: with 480 rows, y = 0
  // reads row 479.
  int row = mask->Height() < 0 ? height - 1 - y : y;
  const unsigned char* p = pixels + (static_cast<size_t>(row) * width + x) * channels;
  if (channels < 3) return p[0];
  // The weights add up to 256, so after the shift white gives exactly 255 and the result fits a
  // byte.
  return static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
}

// Uploads the tile's texels, when the image has any in a form tiles take.
void UploadTile(const Image* image, const TextureTile& tile, const AlphaSource& alpha) {
  int channels = image->Channels();
  const unsigned char* pixels = image->Pixels();
  // Bottom-up images stop here too, since BuildTiles gives their tiles height 0; the row offset
  // below can therefore count from the top.
  if (!pixels || tile.w <= 0 || tile.h <= 0 || (channels != 1 && channels != 3)) return;
  int width = image->Width();

  int components = channels;
  draw::PixelFormat format = channels == 1 ? draw::PixelFormat::Luminance : draw::PixelFormat::Rgb;
  if (alpha.kind != kAlphaNone) {
    // One more byte per texel for the alpha. The loop must write exactly this many, so a kind of
    // kAlphaFromMask needs a mask that isn't null.
    components = channels + 1;
    format = channels == 1 ? draw::PixelFormat::LuminanceAlpha : draw::PixelFormat::Rgba;
  }
  // One buffer for every tile uploaded, grown to the largest: a fresh one
  // per tile cost a zero fill and a page fault per page each time.
  static std::vector<unsigned char> texels;
  size_t bytes = static_cast<size_t>(tile.w) * tile.h * components;
  if (texels.size() < bytes) texels.resize(bytes);
  unsigned char* out = texels.data();
  for (int y = tile.y; y < tile.y + tile.h; ++y) {
    for (int x = tile.x; x < tile.x + tile.w; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * channels;
      if (alpha.kind == kAlphaFromPixels) {
        for (int c = 0; c < channels; ++c) *out++ = 255;
        *out++ = channels == 1 ? p[0] : p[1];
        continue;
      }
      for (int c = 0; c < channels; ++c) *out++ = p[c];
      if (alpha.mask) *out++ = MaskAlpha(alpha.mask, x, y);
    }
  }
  draw::TextureImage(format, tile.w, tile.h, texels.data());
}

// What tells apart the textures of one picture and alpha source from
// another's: the sizes and a hash of the pixels of the picture and the mask.
struct TileKey {
  int width = 0, height = 0, channels = 0, alphaKind = kAlphaNone;
  int maskWidth = 0, maskHeight = 0, maskChannels = 0;
  uint64_t pixelsHash = 0, maskHash = 0;
  bool operator==(const TileKey& o) const {
    return width == o.width && height == o.height && channels == o.channels && alphaKind == o.alphaKind &&
           maskWidth == o.maskWidth && maskHeight == o.maskHeight && maskChannels == o.maskChannels &&
           pixelsHash == o.pixelsHash && maskHash == o.maskHash;
  }
};

// FNV-1a over the bytes, eight at a time.
uint64_t HashPixels(const Image* image) {
  const unsigned char* p = image->Pixels();
  if (!p || image->Width() <= 0 || image->Channels() <= 0) return 0;
  size_t bytes = static_cast<size_t>(image->Width()) * static_cast<size_t>(std::abs(image->Height())) *
                 static_cast<size_t>(image->Channels());
  uint64_t hash = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    hash = (hash ^ word) * 1099511628211ull;
  }
  // The bytes after the last whole word go in singly: a 3 x 3 RGB picture has 27 bytes, three
  // words and 3 bytes.
  for (; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

TileKey KeyOf(const Image* image, const AlphaSource& alpha) {
  TileKey key;
  key.width = image->Width();
  // The sign stays in the key, so equal bytes stored bottom-up, whose tiles are empty, don't match
  // a top-down picture.
  key.height = image->Height();
  key.channels = image->Channels();
  key.alphaKind = alpha.kind;
  key.pixelsHash = HashPixels(image);
  if (alpha.mask) {
    key.maskWidth = alpha.mask->Width();
    key.maskHeight = alpha.mask->Height();
    key.maskChannels = alpha.mask->Channels();
    key.maskHash = HashPixels(alpha.mask);
  }
  return key;
}

struct KeptTiles {
  TileKey key;
  std::vector<TextureTile> tiles;  // the textures are the entry's while no image holds them
  Image* holder = nullptr;
  int round = 0;
};
std::vector<KeptTiles> keptTiles;
int keptRound = 0;

// The kept textures go: those an image holds become that image's own.
void ForgetKeptTiles() {
  for (KeptTiles& kept : keptTiles) {
    if (kept.holder) {
      // With its entry gone, the image has to delete the textures itself; the cleared flag makes
      // ReleaseTiles do so.
      kept.holder->tilesKept = false;
      continue;
    }
    for (TextureTile& tile : kept.tiles) draw::DeleteTexture(tile.texture);
  }
  keptTiles.clear();
}

// Gives the image the kept tiles of the key when no image holds them; false
// when there are none to give.
bool TakeKeptTiles(Image* image, const TileKey& key) {
  for (KeptTiles& kept : keptTiles) {
    // An entry serves one image at a time. When every match is held, the caller builds new
    // textures and adds another entry with the same key.
    if (kept.holder || !(kept.key == key)) continue;
    kept.holder = image;
    kept.round = keptRound;
    image->tileCount = static_cast<int>(kept.tiles.size());
    // The image gets an array of its own because ReleaseTiles frees it, while the entry's list
    // must outlive the image's hold.
    image->tiles = new TextureTile[kept.tiles.size()]();
    image->releaseTiles = ReleaseTiles;
    std::copy(kept.tiles.begin(), kept.tiles.end(), image->tiles);
    image->tilesKept = true;
    // As a new texture is, and as the upload left the state.
    for (const TextureTile& tile : kept.tiles) {
      draw::BindTexture(tile.texture);
      draw::TextureFilters(draw::TextureFilter::NearestMipmapLinear, draw::TextureFilter::Linear);
      draw::TextureWraps(draw::TextureWrap::Repeat, draw::TextureWrap::Repeat);
    }
    return true;
  }
  return false;
}

void BuildTiles(Image* image, const AlphaSource& alpha) {
  if (!image) return;
  // Released before the lookup, so that an image rebuilt from unchanged pixels gives up its hold
  // first and can then take the same textures back.
  ReleaseTiles(image);
  bool keep = KeepingDataFiles();
  TileKey key;
  if (keep) {
    key = KeyOf(image, alpha);
    if (TakeKeptTiles(image, key)) return;
  }
  int width = image->Width() > 0 ? image->Width() : 0;
  // Rows stored bottom-up are not cut: such an image gets one empty row of tiles.
  int height = image->Height() > 0 ? image->Height() : 0;
  int columns = CountParts(width);
  int rows = CountParts(height);

  image->tileCount = columns * rows;
  image->tiles = new TextureTile[image->tileCount]();
  image->releaseTiles = ReleaseTiles;
  GenTileTextures(image, 0);

  int index = 0;
  int x0 = 0;
  // Each step takes the largest power of two that still fits the rest. For 640 x 480 the first
  // column is 512 wide with tiles 256, 128, 64 and 32 high at y = 0, 256, 384 and 448; the second,
  // 128 wide, starts at x = 512.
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
      draw::BindTexture(tile.texture);
      UploadTile(image, tile, alpha);
      y0 += h;
      restHeight -= h;
    }
    x0 += w;
    restWidth -= w;
  }
  if (keep) {
    OnForgetDataFiles(ForgetKeptTiles);
    KeptTiles kept;
    kept.key = key;
    // Entry and image now name the same textures. Setting tilesKept below leaves their deletion to
    // the entry; without it ReleaseTiles would delete textures the list still offers.
    kept.tiles.assign(image->tiles, image->tiles + image->tileCount);
    kept.holder = image;
    kept.round = keptRound;
    keptTiles.push_back(kept);
    image->tilesKept = true;
  }
}

}  // namespace

int LargestPowerOfTwo(int n) {
  if (n < 1) return 0;
  // Comparing with n / 2 before doubling keeps the value from overflowing for n near the largest
  // int. For 640 it stops at 512, as 512 > 320.
  int value = 1;
  while (value <= n / 2) value *= 2;
  return value;
}

void CreateTextures(Image* image, int alphaSource) {
  AlphaSource alpha;
  // Any other value, kAlphaFromMask included, becomes kAlphaNone, so that kind can't arrive
  // without a mask.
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

void ReleaseTiles(Image* image) {
  if (!image || !image->tiles) return;
  // Kept textures stay alive without a holder, for TakeKeptTiles to hand out, until
  // EndKeptTilesRound or ForgetKeptTiles deletes them.
  if (image->tilesKept) {
    for (KeptTiles& kept : keptTiles)
      if (kept.holder == image) kept.holder = nullptr;
  } else {
    DeleteTileTextures(image, 0);
  }
  delete[] image->tiles;
  image->tiles = nullptr;
  image->tileCount = 0;
  image->tilesKept = false;
}

void BeginKeptTilesRound() { ++keptRound; }

void EndKeptTilesRound() {
  // Runs from the back so that erasing an entry moves only entries already looked at.
  for (size_t i = keptTiles.size(); i-- > 0;) {
    KeptTiles& kept = keptTiles[i];
    // The round is stamped when tiles are built or taken, not when they are released. Tiles taken
    // in round 3 and released in round 5 without being asked for again go at the end of round 5.
    if (kept.holder || kept.round == keptRound) continue;
    for (TextureTile& tile : kept.tiles) draw::DeleteTexture(tile.texture);
    keptTiles.erase(keptTiles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

int SetTextureParams(Image* image, draw::TextureFilter minifying, draw::TextureFilter magnifying,
                     draw::TextureWrap wrapS, draw::TextureWrap wrapT) {
  if (!image || !image->tiles) return 0;
  for (int i = 0; i < image->tileCount; ++i) {
    // The parameters go to the bound texture, so every tile is bound in turn; the last one stays
    // bound afterwards.
    draw::BindTexture(image->tiles[i].texture);
    draw::TextureFilters(minifying, magnifying);
    draw::TextureWraps(wrapS, wrapT);
  }
  return image->tileCount;
}

int SetTextureParams(Image* image, draw::TextureFilter filter, draw::TextureWrap wrap) {
  return SetTextureParams(image, filter, filter, wrap, wrap);
}

unsigned BindTile(Image* image, int index) {
  if (!image || !image->tiles || index < 0 || index >= image->tileCount) return 0;
  unsigned texture = image->tiles[index].texture;
  draw::BindTexture(texture);
  return texture;
}

void DeleteTileTextures(Image* image, int index) {
  if (!image || !image->tiles) return;
  int first = index == 0 ? 0 : index;
  int last = index == 0 ? image->tileCount : index + 1;
  // Refuses a negative index or one past the end before anything is touched; with 8 tiles, index 7
  // gives the range 7 to 8 and passes, 8 doesn't.
  if (first < 0 || last > image->tileCount) return;
  for (int i = first; i < last; ++i) {
    draw::DeleteTexture(image->tiles[i].texture);
    image->tiles[i].texture = 0;
  }
}

unsigned GenTileTextures(Image* image, int index) {
  if (!image || !image->tiles || index < 0 || index >= image->tileCount) return 0;
  int first = index == 0 ? 0 : index;
  int last = index == 0 ? image->tileCount : index + 1;
  for (int i = first; i < last; ++i) {
    // The previous name is overwritten without being deleted, so the tiles must own no texture by
    // now; BuildTiles calls this on a fresh array.
    image->tiles[i].texture = draw::CreateTexture();
  }
  return image->tiles[index].texture;
}

void DrawImageTiles(Image* image, float left, float top) {
  // The image itself must not be null, but one without tiles has a count of 0 after ReleaseTiles
  // and draws nothing.
  for (int i = 0; i < image->tileCount; ++i) {
    const TextureTile& tile = image->tiles[i];
    float x0 = left + static_cast<float>(tile.x);
    float y0 = top + static_cast<float>(tile.y);
    BindTile(image, i);
    // The corners go top left, bottom left, bottom right, top right, with y growing downwards; the
    // tile is bound before the quad begins.
    draw::Begin(draw::Primitive::Quads);
    draw::TexCoord(0, 0);
    draw::Vertex(x0, y0);
    draw::TexCoord(0, 1);
    draw::Vertex(x0, y0 + static_cast<float>(tile.h));
    draw::TexCoord(1, 1);
    draw::Vertex(x0 + static_cast<float>(tile.w), y0 + static_cast<float>(tile.h));
    draw::TexCoord(1, 0);
    draw::Vertex(x0 + static_cast<float>(tile.w), y0);
    draw::End();
  }
}
