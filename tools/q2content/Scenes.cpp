#include "tools/q2content/Scenes.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

float Dot(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Adds the triangle with its normal facing away from the mesh's centre (the
// origin), so that faces towards a light are lit.
void AddTriangle(MeshRecord& mesh, int a, int b, int c, std::array<int, 3> edges) {
  const auto& v = mesh.vertices;
  Float3 centre = {(v[a][0] + v[b][0] + v[c][0]) / 3, (v[a][1] + v[b][1] + v[c][1]) / 3,
                   (v[a][2] + v[b][2] + v[c][2]) / 3};
  FaceRecord face;
  face.a = a, face.b = b, face.c = c;
  face.normal = TriangleNormal(v[a], v[b], v[c]);
  face.edges = edges;
  if (Dot(face.normal, centre) < 0) {  // wound the other way: turn it round
    face.b = c, face.c = b;
    face.normal = TriangleNormal(v[a], v[c], v[b]);
    face.edges = {edges[2], edges[1], edges[0]};
  }
  mesh.faces.push_back(face);
}

// A quad as two triangles; only its four sides are stroked, not the diagonal.
void AddQuad(MeshRecord& mesh, int p0, int p1, int p2, int p3) {
  AddTriangle(mesh, p0, p1, p2, {1, 1, 0});
  AddTriangle(mesh, p0, p2, p3, {0, 1, 1});
}

// A full turn about an axis in four relative quarter turns.
RotationTrackRecord Spin(const Float3& axis, int lastFrame) {
  RotationTrackRecord track;
  float s = std::sin(kPi / 4), c = std::cos(kPi / 4);
  track.keys.push_back({0, 0, 0, 0, 1});
  for (int i = 1; i <= 4; ++i) track.keys.push_back({lastFrame * i / 4, axis[0] * s, axis[1] * s, axis[2] * s, c});
  return track;
}

MeshRecord Cube(float half) {
  MeshRecord mesh;
  for (int i = 0; i < 8; ++i)
    mesh.vertices.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
  AddQuad(mesh, 0, 1, 3, 2);  // z = -half
  AddQuad(mesh, 4, 5, 7, 6);  // z = +half
  AddQuad(mesh, 0, 1, 5, 4);  // y = -half
  AddQuad(mesh, 2, 3, 7, 6);  // y = +half
  AddQuad(mesh, 0, 2, 6, 4);  // x = -half
  AddQuad(mesh, 1, 3, 7, 5);  // x = +half
  float norm = 1 / std::sqrt(3.0f);
  mesh.rotation = Spin({norm, norm, norm}, 100);
  return mesh;
}

MeshRecord Pyramid(float size, float unit) {
  MeshRecord mesh;
  mesh.vertices = {{-size, -size, -size}, {size, -size, -size}, {size, size, -size}, {-size, size, -size},
                   {0, 0, size * 1.4f}};
  AddQuad(mesh, 0, 1, 2, 3);
  for (int i = 0; i < 4; ++i) AddTriangle(mesh, i, (i + 1) % 4, 4, {1, 1, 1});
  mesh.rotation = Spin({0, 0, 1}, 100);
  // Circles the cube once per turn, on a smooth Bézier path.
  mesh.position.type = 1;
  const int frames[5] = {0, 25, 50, 75, 100};
  for (int i = 0; i < 5; ++i) {
    float angle = 2 * kPi * i / 4;
    VectorKeyRecord key;
    key.frame = frames[i];
    key.value = {4.5f * unit * std::cos(angle), 4.5f * unit * std::sin(angle), 1.5f * unit * std::sin(2 * angle)};
    // Tangent of the circle in units per frame (a quarter circle spans 25 frames).
    float speed = 4.5f * unit * (2 * kPi / 100);
    key.outTangent = {-speed * std::sin(angle), speed * std::cos(angle), 0};
    key.inTangent = {-key.outTangent[0], -key.outTangent[1], 0};
    mesh.position.keys.push_back(key);
  }
  return mesh;
}

CameraRecord Camera(float angle, float height, float distance, float unit) {
  CameraRecord camera;
  camera.nearPlane = unit;
  camera.farPlane = 100 * unit;
  camera.fov = 1.0f;
  camera.eye = {distance * std::sin(angle), -distance * std::cos(angle), height};
  camera.target = {0, 0, 0};
  return camera;
}

}  // namespace

SceneRecord MakeCubeScene(int cameras) {
  // Modelled at the scale of the strokes' wobble and push, which are
  // several units wide when the music is loud.
  const float unit = 25.0f;
  SceneRecord scene;
  scene.meshes.push_back(Cube(1.8f * unit));
  scene.meshes.push_back(Pyramid(0.9f * unit, unit));

  LightRecord key;
  key.position = {4 * unit, -14 * unit, 8 * unit};
  scene.lights.push_back(key);
  LightRecord moving;  // sweeps from left to right and back
  moving.track.keys = {{0, {-12 * unit, -6 * unit, 2 * unit}, {}, {}},
                       {50, {12 * unit, -6 * unit, 2 * unit}, {}, {}},
                       {100, {-12 * unit, -6 * unit, 2 * unit}, {}, {}}};
  scene.lights.push_back(moving);

  const float angles[3] = {0.0f, 1.1f, -1.1f};
  for (int i = 0; i < cameras && i < 3; ++i) {
    CameraRecord camera = Camera(angles[i], (3.0f + 2.0f * i) * unit, 14.0f * unit, unit);
    if (i == 0) {  // the main camera drifts in and rolls a little
      camera.eyeTrack.keys = {{0, camera.eye, {}, {}}, {50, {0, -10 * unit, 2 * unit}, {}, {}}, {100, camera.eye, {}, {}}};
      camera.roll.keys = {{0, -0.1f}, {50, 0.1f}, {100, -0.1f}};
    }
    scene.cameras.push_back(camera);
  }
  return scene;
}
