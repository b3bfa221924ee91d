// Writes the JPEG decoder's fuzzing seeds into the folder given on the
// command line: small grey, colour, odd-sized and four-component pictures.
#include <string>

#include "TestPictures.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = std::string(argv[1]) + "/";
  auto pattern = [](int x, int y, unsigned char* p) { p[0] = static_cast<unsigned char>(x * 37 + y * 11); };
  auto colour = [](int x, int y, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x * 40);
    p[1] = static_cast<unsigned char>(y * 30);
    p[2] = static_cast<unsigned char>((x ^ y) * 20);
  };
  auto four = [](int x, int y, unsigned char* p) {
    for (int c = 0; c < 4; ++c) p[c] = static_cast<unsigned char>(x * 20 + y * 5 + c * 60);
  };
  bool ok = WriteTestJpeg(dir + "grey8x8.jpg", 8, 8, 1, pattern) &&
            WriteTestJpeg(dir + "colour16x8.jpg", 16, 8, 3, colour) &&
            WriteTestJpeg(dir + "colour3x5.jpg", 3, 5, 3, colour) &&
            WriteTestJpeg(dir + "four8x8.jpg", 8, 8, 4, four);
  return ok ? 0 : 1;
}
