#pragma once
// Outlines made by the tests: a circle and stars as closed Bézier curves,
// written as outline files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/Outline.h"

inline OutlinePoint MakeOutlinePoint(float x, float y, float handleX, float handleY) {
  return OutlinePoint{{x - handleX, y - handleY, 0}, {x, y, 0}, {x + handleX, y + handleY, 0}};
}

// A circle of the given radius from four points (the usual 0.5523 handles).
inline std::vector<OutlinePoint> CircleOutline(float radius) {
  const float k = 0.5523f * radius;
  return {MakeOutlinePoint(radius, 0, 0, k), MakeOutlinePoint(0, radius, -k, 0),
          MakeOutlinePoint(-radius, 0, 0, -k), MakeOutlinePoint(0, -radius, k, 0)};
}

// A star of the given number of tips with straight sides (handles on the anchors).
inline std::vector<OutlinePoint> StarOutline(int tips, float outer, float inner) {
  std::vector<OutlinePoint> points;
  for (int i = 0; i < 2 * tips; ++i) {
    float angle = static_cast<float>(M_PI) * i / tips;
    float r = i % 2 ? inner : outer;
    points.push_back(MakeOutlinePoint(r * std::cos(angle), r * std::sin(angle), 0, 0));
  }
  return points;
}

inline void WriteOutlineFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::filesystem::path full(path);
  if (full.has_parent_path()) std::filesystem::create_directories(full.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Writes data/cercle.dat and data/etoile3.dat to data/etoile8.dat: the circle
// and stars at the given size, or circles only.
inline void WriteDeathOutlines(float size, bool starsToo) {
  WriteOutlineFile("data/cercle.dat", EncodeOutline(CircleOutline(size)));
  for (int tips = 3; tips <= 8; ++tips)
    WriteOutlineFile("data/etoile" + std::to_string(tips) + ".dat",
                     EncodeOutline(starsToo ? StarOutline(tips, size, 0.5f * size) : CircleOutline(size)));
}
