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

// A box centred on (cx, cy, cz): built about its own centre, so that the
// faces' outward test holds, then moved into place.
MeshRecord Box(float hx, float hy, float hz, float cx, float cy, float cz) {
  MeshRecord mesh;
  for (int i = 0; i < 8; ++i) mesh.vertices.push_back({(i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz});
  AddQuad(mesh, 0, 1, 3, 2);
  AddQuad(mesh, 4, 5, 7, 6);
  AddQuad(mesh, 0, 1, 5, 4);
  AddQuad(mesh, 2, 3, 7, 6);
  AddQuad(mesh, 0, 2, 6, 4);
  AddQuad(mesh, 1, 3, 7, 5);
  for (Float3& v : mesh.vertices) v = {v[0] + cx, v[1] + cy, v[2] + cz};
  // A mesh is drawn about its centroid placed at its position, which is the
  // matrix's translation when it has no position keys.
  mesh.matrix[12] = cx, mesh.matrix[13] = cy, mesh.matrix[14] = cz;
  return mesh;
}

// An octahedron of radius r about the origin; every edge stroked.
MeshRecord Octahedron(float r) {
  MeshRecord mesh;
  mesh.vertices = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
  const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (const auto& f : faces) AddTriangle(mesh, f[0], f[1], f[2], {1, 1, 1});
  return mesh;
}

// A closed loop of linear keys (the first repeated at frame 100), so that
// the animation joins up when the phase starts again.
VectorTrackRecord Loop(const std::vector<Float3>& points) {
  VectorTrackRecord track;
  int n = static_cast<int>(points.size());
  for (int i = 0; i <= n; ++i) track.keys.push_back({100 * i / n, points[i % n], {}, {}});
  return track;
}

float Hash(int a, int b) {
  unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

}  // namespace

SceneRecord MakeCityScene() {
  const float unit = 25.0f;
  SceneRecord scene;
  // A block of towers on a 5 × 5 grid; the middle one spins.
  for (int gx = -2; gx <= 2; ++gx)
    for (int gy = -2; gy <= 2; ++gy) {
      if (gx == 0 && gy == 0) continue;
      float height = (0.8f + 3.2f * Hash(gx + 7, gy + 11)) * unit;
      float half = (0.7f + 0.35f * Hash(gy + 3, gx + 5)) * unit;
      scene.meshes.push_back(Box(half, half, height / 2, gx * 3.2f * unit, gy * 3.2f * unit, height / 2));
    }
  MeshRecord spinner = Cube(1.1f * unit);
  spinner.position.keys = {{0, {0, 0, 5 * unit}, {}, {}}, {50, {0, 0, 6.5f * unit}, {}, {}}, {100, {0, 0, 5 * unit}, {}, {}}};
  scene.meshes.push_back(spinner);

  LightRecord sun;
  sun.position = {-20 * unit, -30 * unit, 30 * unit};
  scene.lights.push_back(sun);
  LightRecord sweep;
  sweep.track = Loop({{20 * unit, 0, 6 * unit}, {0, 20 * unit, 6 * unit}, {-20 * unit, 0, 6 * unit}, {0, -20 * unit, 6 * unit}});
  scene.lights.push_back(sweep);

  // One camera circling the block, low between the towers and high above.
  CameraRecord camera;
  camera.nearPlane = unit;
  camera.farPlane = 200 * unit;
  camera.fov = 1.1f;
  std::vector<Float3> path;
  for (int i = 0; i < 8; ++i) {
    float a = 2 * kPi * i / 8;
    float radius = (i % 2 ? 16.0f : 22.0f) * unit, height = (i % 2 ? 5.0f : 13.0f) * unit;
    path.push_back({radius * std::cos(a), radius * std::sin(a), height});
  }
  camera.eye = path[0];
  camera.eyeTrack = Loop(path);
  camera.targetTrack = Loop({{0, 0, 2 * unit}, {2 * unit, 0, 3 * unit}, {0, 2 * unit, 2 * unit}, {-2 * unit, 0, 3 * unit}});
  camera.roll.keys = {{0, 0.0f}, {25, 0.15f}, {50, 0.0f}, {75, -0.15f}, {100, 0.0f}};
  scene.cameras.push_back(camera);
  return scene;
}

SceneRecord MakeOrbitScene(int cameras) {
  const float unit = 25.0f;
  SceneRecord scene;
  MeshRecord core = Octahedron(2.2f * unit);
  core.rotation = Spin({0, 0, 1}, 100);
  scene.meshes.push_back(core);
  // Six cubes on a tilted ring round the core, each a sixth of a turn apart.
  for (int k = 0; k < 6; ++k) {
    MeshRecord moon = Cube(0.6f * unit);
    std::vector<Float3> ring;
    for (int i = 0; i < 12; ++i) {
      float a = 2 * kPi * (i + 2 * k) / 12;
      ring.push_back({5.5f * unit * std::cos(a), 5.5f * unit * std::sin(a), 2.0f * unit * std::sin(a + k)});
    }
    moon.position = Loop(ring);
    scene.meshes.push_back(moon);
  }
  LightRecord key;
  key.position = {10 * unit, -20 * unit, 15 * unit};
  scene.lights.push_back(key);
  LightRecord below;
  below.track = Loop({{0, 0, -12 * unit}, {8 * unit, 0, -6 * unit}, {0, 0, -12 * unit}, {-8 * unit, 0, -6 * unit}});
  scene.lights.push_back(below);
  for (int i = 0; i < cameras && i < 3; ++i) {
    CameraRecord camera = Camera(0.6f + 2.1f * i, (4.0f - 3.0f * i) * unit, (16.0f - 4.0f * i) * unit, unit);
    if (i == 0) {
      std::vector<Float3> path;
      for (int k = 0; k < 6; ++k) {
        float a = 2 * kPi * k / 6;
        path.push_back({16 * unit * std::cos(a), 16 * unit * std::sin(a), (4 + 3 * std::sin(2 * a)) * unit});
      }
      camera.eye = path[0];
      camera.eyeTrack = Loop(path);
    }
    scene.cameras.push_back(camera);
  }
  return scene;
}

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
