#pragma once
// Decoded pictures in memory, linked in one list (the image cache), shared by
// case-insensitive file name and counted by reference.

struct TextureTile;

// Colour-space values of a pixel description.
enum ImageColorSpace : int {
  kColorSpaceNone = 0,
  kColorSpaceRgb = 1,
  kColorSpaceGrey = 4,
  kColorSpaceRgba = 5,
  kColorSpaceOther = 255,
};

// What the pixel bytes of an image are: size, layout and the bytes themselves.
struct ImageRecord {
  int width = 0;
  int height = 0;        // positive: rows top-down; negative: rows bottom-up
  int channels = 0;      // bytes per pixel
  int colorSpace = kColorSpaceNone;
  unsigned char* pixels = nullptr;
  bool ownsPixels = false;  // freed with the image
};

class Image {
 public:
  // Every image joins the tail of the cache at construction and leaves it
  // at destruction.
  Image();
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int tileCount = 0;
  TextureTile* tiles = nullptr;
  bool tilesKept = false;  // the tiles' textures belong to the kept tiles (display/Texture.h)
  // Set by whoever gave the image its tiles (display/Texture.h), which
  // lives above this folder: how the destructor lets them go.
  void (*releaseTiles)(Image* image) = nullptr;
  int refCount = 0;
  Image* next = nullptr;
  const char* name = nullptr;  // not copied: must outlive the image; null when unnamed
  ImageRecord* record = nullptr;

  int Width() const { return record ? record->width : 0; }
  int Height() const { return record ? record->height : 0; }
  int Channels() const { return record ? record->channels : 0; }
  unsigned char* Pixels() const { return record ? record->pixels : nullptr; }
};

// The first image of the cache, or null.
Image* ImageCache();

// With shared set, an image already loaded under the same name
// (ignoring ASCII case) is returned with one more reference. Otherwise the
// data file is decoded into a new image with one reference. Null when the
// file is found nowhere or is not a decodable JPEG (the latter said on stderr,
// once per name until the cache empties).
Image* LoadImage(const char* name, bool shared);

// False for the names a script uses to say "no picture here": "" and
// "none" (any case). A mask that cannot be loaded means no mask, so a
// missing mask is worth a word only when its name looks meant.
bool NamesAPicture(const char* name);

// Drops one reference and destroys the image at zero. Null is ignored.
void ReleaseImage(Image* image);
void RetainImage(Image* image);

// An unnamed image with one reference; with allocate, a pixel buffer of
// channels × width × |height| bytes of undefined content, owned by the image.
Image* CreateImage(int width, int height, signed char channels, bool allocate);

// Writes the image as a 3-channel YCbCr JPEG (chroma halved both ways,
// quality 80); a negative height means the rows are stored bottom-up.
// Returns 1 when a write was attempted, 0 without pixels to write.
int SaveJpeg(Image* image, const char* path);
