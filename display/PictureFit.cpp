#include "display/PictureFit.h"

#include <algorithm>
#include <cstdint>

bool operator==(const PictureRect& a, const PictureRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

PictureRect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
  PictureRect rect;
  if (windowWidth <= 0 || windowHeight <= 0) return rect;
  // Compare the aspects in whole numbers: wider than the picture or not.
  int64_t across = static_cast<int64_t>(windowWidth) * pictureHeight;
  int64_t down = static_cast<int64_t>(windowHeight) * pictureWidth;
  if (across >= down) {
    rect.height = windowHeight;
    rect.width = static_cast<int>((down + pictureHeight / 2) / pictureHeight);
  } else {
    rect.width = windowWidth;
    rect.height = static_cast<int>((across + pictureWidth / 2) / pictureWidth);
  }
  rect.width = std::clamp(rect.width, 1, windowWidth);
  rect.height = std::clamp(rect.height, 1, windowHeight);
  rect.x = (windowWidth - rect.width) / 2;
  rect.y = (windowHeight - rect.height) / 2;
  return rect;
}

void ResampleRgb(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                 int targetWidth, int targetHeight) {
  for (int ty = 0; ty < targetHeight; ++ty) {
    int y0 = static_cast<int>(static_cast<int64_t>(ty) * sourceHeight / targetHeight);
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
