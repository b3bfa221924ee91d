/*
 * Decodes JPEG data files into reference-counted images and links each live image into one list
 * that starts at cacheHead. LoadImage searches that list when sharing is asked for, then goes
 * through DecodePicture, which copies pixels from keptPictures or reads and decodes the file. The
 * pixel buffer then passes to the new image's record, and ReleaseImage deletes the image when its
 * count runs out. The list, the kept pictures and the reported names are globals without locking,
 * so calls must not overlap across threads.
 */
#include "resources/Image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/JpegCodec.h"
#include "resources/DataFileCache.h"
#include "resources/DataFiles.h"
#include "platform/Text.h"

namespace {

Image* cacheHead = nullptr;

constexpr int kSaveQuality = 80;

// Names of pictures whose decoding failed and was said, so that several
// events naming one broken file hear of it once. Forgotten when the cache
// empties (everything freed, as on a reload), so a file broken again is
// said again.
std::vector<std::string> undecodableSaid;

// True the first time a name is passed, false afterwards. Letter case is ignored, as in
// LoadImage's search of the cache.
bool SayOnce(const char* name) {
  for (const std::string& said : undecodableSaid)
    if (EqualsIgnoringCase(said.c_str(), name)) return false;
  undecodableSaid.emplace_back(name);
  return true;
}

// Decoded pictures kept while the data files are kept (resources/DataFileCache.h),
// by DataFileKey: a rebuild copies their pixels instead of decoding again.
struct KeptPicture {
  DataFileVersion version;
  JpegPicture picture;  // pixels in the vector below
  std::vector<unsigned char> pixels;
  std::string damage;
};
std::map<std::string, KeptPicture> keptPictures;

void ForgetKeptPictures() { keptPictures.clear(); }

// Sets *found before decoding, so a caller can tell a missing file from one that does not decode.
// The compressed bytes are freed either way.
bool DecodeFile(const char* name, JpegPicture* picture, bool* found, const char** error) {
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  *found = data != nullptr;
  if (!data) return false;
  bool decoded = DecodeJpeg(data, static_cast<size_t>(size), picture, error);
  std::free(data);
  return decoded;
}

// DecodeJpeg of the data file, from the kept pictures when they hold its
// current version. *found says whether the file exists at all.
bool DecodePicture(const char* name, JpegPicture* picture, bool* found, const char** error) {
  DataFileVersion version;
  // Without a version to compare, a kept copy could be stale, so the file is decoded directly and
  // nothing is stored.
  if (!KeepingDataFiles() || !CurrentDataFileVersion(name, &version)) return DecodeFile(name, picture, found, error);
  std::string key = DataFileKey(name);
  auto kept = keptPictures.find(key);
  if (kept == keptPictures.end() || !(kept->second.version == version)) {
    // The outdated entry goes before the new decode, so a failed decode leaves no old pixels
    // behind. From here on the iterator kept may be dangling.
    keptPictures.erase(key);
    if (!DecodeFile(name, picture, found, error)) return false;
    size_t bytes = static_cast<size_t>(picture->width) * picture->height * picture->channels;
    KeptPicture& fresh = keptPictures[key];
    fresh.version = version;
    fresh.picture = *picture;
    // The kept entry takes its own copy, because the caller owns picture->pixels and will free it.
    fresh.pixels.assign(picture->pixels, picture->pixels + bytes);
    fresh.damage = picture->damage ? picture->damage : "";
    OnForgetDataFiles(ForgetKeptPictures);
    return true;
  }
  const KeptPicture& same = kept->second;
  *found = true;
  *picture = same.picture;
  // Points into the kept entry, so the text is valid just until that entry is erased or the map is
  // cleared.
  picture->damage = same.damage.empty() ? nullptr : same.damage.c_str();
  // malloc(0) may return null, which the next line would take for a failed allocation, hence at
  // least one byte.
  picture->pixels = static_cast<unsigned char*>(std::malloc(same.pixels.empty() ? 1 : same.pixels.size()));
  if (!picture->pixels) return false;
  std::memcpy(picture->pixels, same.pixels.data(), same.pixels.size());
  return true;
}

}  // namespace

Image* ImageCache() { return cacheHead; }

Image::Image() {
  // Walks the links rather than the images, so an empty list needs no special case: tail then
  // still points at cacheHead.
  Image** tail = &cacheHead;
  while (*tail) tail = &(*tail)->next;
  *tail = this;
}

Image::~Image() {
  if (record) {
    if (record->ownsPixels) std::free(record->pixels);
    delete record;
    record = nullptr;
  }
  name = nullptr;
  // The record is already gone here, so a releaseTiles callback sees Width() and Height() as 0 and
  // Pixels() as null.
  if (tiles && releaseTiles) releaseTiles(this);
  for (Image** link = &cacheHead; *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      break;
    }
  }
  next = nullptr;
  if (!cacheHead) undecodableSaid.clear();
}

Image* LoadImage(const char* name, bool shared) {
  if (!name) return nullptr;
  if (shared) {
    // Unnamed images, such as those from CreateImage, are passed over and so are never shared.
    for (Image* image = cacheHead; image; image = image->next) {
      if (image->name && EqualsIgnoringCase(image->name, name)) {
        image->refCount++;
        return image;
      }
    }
  }
  JpegPicture picture;
  const char* error = nullptr;
  bool found = false;
  bool decoded = DecodePicture(name, &picture, &found, &error);
  // A missing file is not reported here; the caller sees just the null.
  if (!found) return nullptr;
  if (!decoded) {
    if (SayOnce(name))
      std::fprintf(stderr, "cannot decode the picture \"%s\": %s\n", name, error ? error : "not a JPEG");
    return nullptr;
  }
  if (picture.damage)
    std::fprintf(stderr, "the picture \"%s\" is damaged (%s); it is shown as far as it could be decoded\n", name,
                 picture.damage);

  Image* image = new Image();
  image->refCount = 1;
  image->name = name;
  image->record = new ImageRecord();
  ImageRecord& record = *image->record;
  record.width = picture.width;
  record.height = picture.height;
  record.channels = picture.channels;
  // The colour space follows jpegChannels, while the pixel stride follows channels; they are
  // separate fields and need not agree.
  switch (picture.jpegChannels) {
    case 1:
      record.colorSpace = kColorSpaceGrey;
      break;
    case 3:
      record.colorSpace = kColorSpaceRgb;
      break;
    case 4:
      record.colorSpace = kColorSpaceRgba;
      break;
    default:
      record.colorSpace = kColorSpaceOther;
      break;
  }
  // Ownership moves to the record. ~Image releases it with std::free, so the buffer must come from
  // malloc.
  record.pixels = picture.pixels;
  record.ownsPixels = true;
  return image;
}

bool NamesAPicture(const char* name) { return name && *name && !EqualsIgnoringCase(name, "none"); }

void ReleaseImage(Image* image) {
  if (!image) return;
  // An image still at the initial count of 0 is also deleted by its first release.
  if (--image->refCount <= 0) delete image;
}

void RetainImage(Image* image) {
  if (image) image->refCount++;
}

Image* CreateImage(int width, int height, signed char channels, bool allocate) {
  Image* image = new Image();
  image->record = new ImageRecord();
  ImageRecord& record = *image->record;
  record.width = width;
  record.height = height;
  record.channels = channels;
  int rows = height < 0 ? -height : height;
  if (allocate && width > 0 && rows > 0 && channels > 0) {
    // Widened before multiplying, so the product is not formed in int. A 64 by -32 image with 3
    // channels gets 3 * 64 * 32 = 6144 bytes.
    size_t bytes = static_cast<size_t>(channels) * static_cast<size_t>(width) * static_cast<size_t>(rows);
    record.pixels = static_cast<unsigned char*>(std::malloc(bytes));
    // When malloc fails the image is still returned, with its size set and null pixels, so callers
    // must check Pixels().
    record.ownsPixels = record.pixels != nullptr;
  }
  image->refCount = 1;
  return image;
}

int SaveJpeg(Image* image, const char* path) {
  if (!image || !image->record) return 0;
  const ImageRecord& record = *image->record;
  int rows = record.height < 0 ? -record.height : record.height;
  if (!record.pixels || record.width <= 0 || rows == 0 || record.channels <= 0) return 0;
  if (record.channels == 3) {
    WriteJpegFile(path, record.pixels, record.width, record.height, 3, kSaveQuality);
    return 1;
  }
  // The file is always colour: other layouts are widened (grey) or cut
  // (extra channels) to red, green, blue first.
  size_t count = static_cast<size_t>(record.width) * rows;
  std::vector<unsigned char> rgb(count * 3);
  // One or two channels repeat the first byte three times; four channels keep the first three. Row
  // order stays as stored, which is why the signed height is passed on below.
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* pixel = record.pixels + i * record.channels;
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = record.channels >= 3 ? pixel[c] : pixel[0];
  }
  WriteJpegFile(path, rgb.data(), record.width, record.height, 3, kSaveQuality);
  return 1;
}
