#pragma once
// What the import library does not pass on from a 3D Studio file (.3ds),
// read from the file itself: its cameras (the library keeps a camera's eye
// but drops its target track and turns its roll about another axis) and
// which edges of each face are visible. Coordinates are the file's own
// (z up); angles are in radians.
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "SceneMath.h"

template <class T>
struct Max3dsKey {
  int frame = 0;
  T value{};
};

struct Max3dsCamera {
  std::string name;
  Vec3 eye, target;
  double roll = 0;
  double fov = 0;  // horizontal, full angle; 0 when the file gives none
  double nearPlane = 0, farPlane = 0;
  std::vector<Max3dsKey<Vec3>> eyeKeys, targetKeys;
  std::vector<Max3dsKey<double>> rollKeys;
};

// The file's cameras in file order; empty when it has none or is not a
// 3DS file. A damaged chunk ends the reading where it starts.
std::vector<Max3dsCamera> ReadMax3dsCameras(const unsigned char* bytes, size_t size);

// Per object name, per face in file order: whether its edges a→b, b→c and
// c→a are visible.
using Max3dsEdges = std::map<std::string, std::vector<std::array<bool, 3>>>;
Max3dsEdges ReadMax3dsEdges(const unsigned char* bytes, size_t size);

// The value of a key list at frame: the keys' linear interpolation, held
// before the first key and after the last. fallback when there are none.
Vec3 KeyValueAt(const std::vector<Max3dsKey<Vec3>>& keys, double frame, Vec3 fallback);
double KeyValueAt(const std::vector<Max3dsKey<double>>& keys, double frame, double fallback);
