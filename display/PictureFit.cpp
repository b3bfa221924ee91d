/*
 * Fits a picture into a window with its aspect kept, and scales packed three-byte pixels to match.
 * PlacePicture joins the parts: FitPicture chooses the rectangle, then EnlargeRgb blends
 * neighbouring pixels or ResampleRgb averages blocks of them. ReduceRgbByBox stands apart, for
 * reductions by a whole factor. Buffers belong to the caller and must already have the full size.
 */
#include "display/PictureFit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

bool operator==(const PictureRect& a, const PictureRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

PictureRect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
  PictureRect rect;
  // A window without area gets the default rectangle. The picture's sides must be positive, as
  // they divide below.
  if (windowWidth <= 0 || windowHeight <= 0) return rect;
  // Compare the aspects in whole numbers: wider than the picture or not.
  int64_t across = static_cast<int64_t>(windowWidth) * pictureHeight;
  int64_t down = static_cast<int64_t>(windowHeight) * pictureWidth;
  // A 1920 × 1080 window and a 640 × 480 picture compare 921600 with 691200: the height fills at
  // 1080, the width becomes 1440, and x is 240. Half the divisor is added to round to nearest.
  if (across >= down) {
    rect.height = windowHeight;
    rect.width = static_cast<int>((down + pictureHeight / 2) / pictureHeight);
  } else {
    rect.width = windowWidth;
    rect.height = static_cast<int>((across + pictureWidth / 2) / pictureWidth);
  }
  // Rounding can reach 0 for extreme shapes: a window 1 high and a picture of 100 × 1000 give
  // width 0, raised here to 1.
  rect.width = std::clamp(rect.width, 1, windowWidth);
  rect.height = std::clamp(rect.height, 1, windowHeight);
  // An odd pixel left over goes to the right or the bottom.
  rect.x = (windowWidth - rect.width) / 2;
  rect.y = (windowHeight - rect.height) / 2;
  return rect;
}

void ResampleRgb(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                 int targetWidth, int targetHeight) {
  for (int ty = 0; ty < targetHeight; ++ty) {
    int y0 = static_cast<int>(static_cast<int64_t>(ty) * sourceHeight / targetHeight);
    // At least one source row per target row, so the count below is never 0, even when enlarging.
    // Reducing 3 rows to 2 takes row 0, then rows 1 and 2.
    int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * sourceHeight / targetHeight));
    for (int tx = 0; tx < targetWidth; ++tx) {
      int x0 = static_cast<int>(static_cast<int64_t>(tx) * sourceWidth / targetWidth);
      int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(tx + 1) * sourceWidth / targetWidth));
      unsigned sums[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) sums[c] += source[(static_cast<size_t>(y) * sourceWidth + x) * 3 + c];
      unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        target[(static_cast<size_t>(ty) * targetWidth + tx) * 3 + c] =
            static_cast<unsigned char>((sums[c] + count / 2) / count);
    }
  }
}

void ReduceRgbByBox(const unsigned char* source, int factor, unsigned char* target, int targetWidth,
                    int targetHeight) {
  // The source size is derived, not passed: it must be exactly factor times the target each way,
  // without row padding, and factor at least 1.
  size_t sourceStride = static_cast<size_t>(targetWidth) * factor * 3;
  unsigned count = static_cast<unsigned>(factor * factor);
  for (int ty = 0; ty < targetHeight; ++ty)
    for (int tx = 0; tx < targetWidth; ++tx) {
      unsigned sums[3] = {0, 0, 0};
      for (int y = 0; y < factor; ++y) {
        const unsigned char* row = source + (static_cast<size_t>(ty) * factor + y) * sourceStride;
        for (int x = 0; x < factor; ++x)
          for (int c = 0; c < 3; ++c) sums[c] += row[(static_cast<size_t>(tx) * factor + x) * 3 + c];
      }
      // Rounds to nearest, halves up: with factor 2, a sum of 42 gives (42 + 2) / 4 = 11.
      for (int c = 0; c < 3; ++c)
        target[(static_cast<size_t>(ty) * targetWidth + tx) * 3 + c] =
            static_cast<unsigned char>((sums[c] + count / 2) / count);
    }
}

namespace {

// Bilinear enlargement, pixel centres matched.
void EnlargeRgb(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                int targetWidth, int targetHeight, int targetStride) {
  auto sourceAt = [&](int x, int y, int c) {
    return static_cast<float>(source[(static_cast<size_t>(y) * sourceWidth + x) * 3 + c]);
  };
  for (int ty = 0; ty < targetHeight; ++ty) {
    // Enlarging 2 rows to 4 gives -0.25, 0.25, 0.75 and 1.25; the clamp turns the ends into 0 and
    // 1, so the border repeats instead of reading outside.
    float sy = std::clamp((ty + 0.5f) * sourceHeight / targetHeight - 0.5f, 0.0f, sourceHeight - 1.0f);
    int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, sourceHeight - 1);
    float fy = sy - y0;
    for (int tx = 0; tx < targetWidth; ++tx) {
      float sx = std::clamp((tx + 0.5f) * sourceWidth / targetWidth - 0.5f, 0.0f, sourceWidth - 1.0f);
      int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, sourceWidth - 1);
      float fx = sx - x0;
      for (int c = 0; c < 3; ++c) {
        float top = sourceAt(x0, y0, c) + (sourceAt(x1, y0, c) - sourceAt(x0, y0, c)) * fx;
        float bottom = sourceAt(x0, y1, c) + (sourceAt(x1, y1, c) - sourceAt(x0, y1, c)) * fx;
        // The stride is in bytes and may exceed the target's own width, which lets the result land
        // inside a larger frame. The 0.5 makes the cast round to nearest.
        target[static_cast<size_t>(ty) * targetStride + tx * 3 + c] =
            static_cast<unsigned char>(top + (bottom - top) * fy + 0.5f);
      }
    }
  }
}

}  // namespace

void PlacePicture(const unsigned char* picture, int pictureWidth, int pictureHeight, unsigned char* frame,
                  int frameWidth, int frameHeight, bool bottomRowFirst) {
  size_t frameBytes = static_cast<size_t>(frameWidth) * frameHeight * 3;
  // Clearing the whole frame first is what makes the bars black.
  std::fill(frame, frame + frameBytes, static_cast<unsigned char>(0));
  PictureRect place = FitPicture(frameWidth, frameHeight, pictureWidth, pictureHeight);
  if (place.width <= 0 || place.height <= 0) return;
  // The flag moves the place but does not flip the picture, whose rows are copied in the order
  // given. A picture 361 high in a frame of 480 has y 59, so bottom first it starts at row 60.
  int firstRow = bottomRowFirst ? frameHeight - place.y - place.height : place.y;
  size_t stride = static_cast<size_t>(frameWidth) * 3;
  unsigned char* corner = frame + firstRow * stride + static_cast<size_t>(place.x) * 3;
  if (place.width >= pictureWidth && place.height >= pictureHeight) {
    EnlargeRgb(picture, pictureWidth, pictureHeight, corner, place.width, place.height, static_cast<int>(stride));
    return;
  }
  // ResampleRgb writes packed rows and knows no stride, so it fills a buffer of its own, copied
  // row by row into the wider frame.
  std::vector<unsigned char> reduced(static_cast<size_t>(place.width) * place.height * 3);
  ResampleRgb(picture, pictureWidth, pictureHeight, reduced.data(), place.width, place.height);
  for (int row = 0; row < place.height; ++row)
    std::copy_n(reduced.data() + static_cast<size_t>(row) * place.width * 3, place.width * 3, corner + row * stride);
}
