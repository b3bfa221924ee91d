// Writes the seed scenes of the scene reader's fuzzer into the folder given
// on the command line: small well-formed scenes that together use every kind
// of record and key.
#include <cmath>
#include <cstdio>
#include <string>

#include "SceneFixtures.h"

namespace {

// The light stands where the front camera's eye is, so the face seen is also the face lit. The
// edge flags mix ones and a zero so that one seed holds both values.
SceneRecord LitTriangle() {
  SceneRecord s;
  s.meshes = {FrontTriangle({1, 0, 1})};
  s.lights = {LightRecord{{0, -10, 0}, 0, {}}};
  s.cameras = {FrontCamera()};
  return s;
}

SceneRecord Animated() {
  const float h = std::sqrt(0.5f);
  SceneRecord s;
  MeshRecord mesh = TriangleMesh({0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 1, 1});
  // The fourth vertex carries a second face that shares the edge from 0 to 1 with the first, so
  // this mesh has more than one face and shared corners.
  mesh.vertices.push_back({1, 1, 1});
  mesh.faces.push_back(FaceRecord{0, 1, 3, TriangleNormal({0, 0, 0}, {2, 0, 0}, {1, 1, 1}), {0, 1, 0}});
  // Kind 1 keys hold frame, value, in-tangent and out-tangent. Kind 0 keys, as in the light below,
  // give only frame and value.
  mesh.position = VectorTrackRecord{1, {{0, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
                                        {50, {3, 0, 1}, {0, 1, 0}, {0, 0, 1}},
                                        {100, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}}}};
  // Each key is a frame and a quaternion x, y, z, w. With h = sin 45° = cos 45°, the last two are
  // quarter turns about z and then x.
  mesh.rotation = RotationTrackRecord{1, {{0, 0, 0, 0, 1}, {50, 0, 0, h, h}, {100, h, 0, 0, h}}};
  s.meshes = {mesh, FrontTriangle()};
  LightRecord light;
  light.track = VectorTrackRecord{0, {{0, {0, -10, 0}}, {100, {5, -5, 5}}}};
  s.lights = {light, LightRecord{{1, 2, 3}, 7, {}}};
  CameraRecord camera = FrontCamera();
  camera.eyeTrack = VectorTrackRecord{0, {{0, {0, -10, 0}}, {100, {0, -20, 5}}}};
  camera.targetTrack = VectorTrackRecord{1, {{0, {0, 0, 0}}, {100, {1, 0, 0}}}};
  camera.roll = ScalarTrackRecord{1, {{0, 0}, {60, 0.5f}, {100, 0}}};
  CameraRecord second = FrontCamera();
  second.roll = ScalarTrackRecord{0, {{0, 0.1f}, {100, -0.1f}}};
  s.cameras = {camera, second, FrontCamera()};
  return s;
}

SceneRecord Splines() {
  SceneRecord s;
  SplineRecord odd;
  odd.points = {SplinePointRecord{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
                SplinePointRecord{{3, 3, 3}, {4, 4, 4}, {5, 5, 5}}};
  // Three bytes beside two points, so the two lengths differ in this seed.
  odd.bytes = {1, 2, 3};
  SplineRecord plain;
  plain.points = {SplinePointRecord{}};
  s.splines = {odd, plain};
  s.cameras = {FrontCamera()};
  return s;
}

}  // namespace

// Exits with 2 for wrong arguments and 1 at the first scene that can't be written; seeds written
// before that stay in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, SceneRecord> seeds[] = {
      {"empty.sc", SceneRecord{}},
      {"lit_triangle.sc", LitTriangle()},
      {"animated.sc", Animated()},
      {"splines.sc", Splines()},
  };
  for (const auto& [name, scene] : seeds) {
    if (!WriteSceneFile(folder + "/" + name, scene)) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
