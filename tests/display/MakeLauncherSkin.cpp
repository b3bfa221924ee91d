// Writes a launcher skin made for the tests into FOLDER/data: the backdrop
// "launch_bg.jpg" of WIDTH × HEIGHT and the ten control pictures, plus a
// one-second timeline, so that the demo run in FOLDER shows the launcher.
//   make_launcher_skin FOLDER [WIDTH HEIGHT]
// The backdrop and the check boxes are stored with red and blue exchanged,
// as the launcher expects; the buttons in their true colours.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../resources/TestPictures.h"

namespace {

constexpr int kBoxSize = 20;
constexpr int kButtonWidth = 70, kButtonHeight = 26;

// A box with a frame; ticked ones carry a cross.
PixelFill Box(bool ticked, bool hover) {
  return [=](int x, int y, unsigned char* p) {
    bool frame = x < 2 || y < 2 || x >= kBoxSize - 2 || y >= kBoxSize - 2;
    bool cross = ticked && x > 3 && x < kBoxSize - 4 && ((x - y <= 1 && y - x <= 1) || (x + y >= kBoxSize - 2 && x + y <= kBoxSize));
    unsigned char ink = frame || cross ? 20 : (hover ? 200 : 240);
    unsigned char glow = hover ? 255 : ink;
    // Shown as (ink, ink, glow): hovered boxes turn blue.
    p[0] = glow;
    p[1] = ink;
    p[2] = ink;
  };
}

// True colours; a lighter band along the top when hovered.
PixelFill Button(unsigned char r, unsigned char g, unsigned char b, bool hover) {
  return [=](int x, int y, unsigned char* p) {
    bool edge = x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1;
    int lift = hover ? 60 : 0;
    p[0] = edge ? 255 : static_cast<unsigned char>(std::min(255, r + lift));
    p[1] = edge ? 255 : static_cast<unsigned char>(std::min(255, g + lift));
    p[2] = edge ? 255 : static_cast<unsigned char>(std::min(255, b + lift));
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_launcher_skin FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  std::string data = std::string(argv[1]) + "/data/";
  int width = argc == 4 ? std::atoi(argv[2]) : 480;
  int height = argc == 4 ? std::atoi(argv[3]) : 300;

  bool ok = WriteTestJpeg(data + "launch_bg.jpg", width, height, 3, [=](int x, int y, unsigned char* p) {
    // Stored red, green, blue; shown with red and blue exchanged.
    p[2] = static_cast<unsigned char>(40 + 100 * x / width);
    p[1] = static_cast<unsigned char>(90 - 60 * y / height);
    p[0] = static_cast<unsigned char>(50 + 60 * y / height);
  });
  ok = ok && WriteTestJpeg(data + "launch_checkbox.jpg", kBoxSize, kBoxSize, 3, Box(true, false));
  ok = ok && WriteTestJpeg(data + "launch_checkbox_inv.jpg", kBoxSize, kBoxSize, 3, Box(true, true));
  ok = ok && WriteTestJpeg(data + "launch_checkbox_vid.jpg", kBoxSize, kBoxSize, 3, Box(false, false));
  ok = ok && WriteTestJpeg(data + "launch_checkbox_vid_inv.jpg", kBoxSize, kBoxSize, 3, Box(false, true));
  ok = ok && WriteTestJpeg(data + "launch_start.jpg", kButtonWidth, kButtonHeight, 3, Button(30, 150, 40, false));
  ok = ok && WriteTestJpeg(data + "launch_start_inv.jpg", kButtonWidth, kButtonHeight, 3, Button(30, 150, 40, true));
  ok = ok && WriteTestJpeg(data + "launch_cancel.jpg", kButtonWidth, kButtonHeight, 3, Button(170, 40, 30, false));
  ok = ok && WriteTestJpeg(data + "launch_cancel_inv.jpg", kButtonWidth, kButtonHeight, 3, Button(170, 40, 30, true));
  ok = ok && WriteTestJpeg(data + "launch_corvo.jpg", kButtonWidth, kButtonHeight, 3, Button(40, 60, 180, false));
  ok = ok && WriteTestJpeg(data + "launch_corvo_inv.jpg", kButtonWidth, kButtonHeight, 3, Button(40, 60, 180, true));
  std::ofstream script(data + "script.txt", std::ios::binary);
  script << "@color 0 0 1000 0 0 1 1\r\n";
  ok = ok && script.good();
  if (!ok) std::fprintf(stderr, "make_launcher_skin: cannot write into %s\n", data.c_str());
  return ok ? 0 : 1;
}
