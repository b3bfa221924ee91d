/*
 * Reads a scene from memory with the engine's Scene class and builds a text about it, line by
 * line. DescribeScene writes the totals, the bounds after an update to frame 0, then the meshes,
 * lights and cameras. It hands their tracks to DescribeTrack, which appends to the same string.
 * When reading fails, only the failure text is set and the description stays as it was.
 */
#include "SceneInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneStream.h"

namespace {

// %g prints up to six significant digits without trailing zeros, so 45.0 becomes "45"; its longest
// results fit well within 32 characters.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// An empty many stands for one with an s: Plural(2, "key") gives "2 keys", while "mesh" needs its
// "meshes" passed in.
std::string Plural(int count, const std::string& one, const std::string& many = "") {
  return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

// "position: 3 keys, frames 0 to 90", with the trouble the frames have.
template <class Key>
void DescribeTrack(const std::string& owner, const char* name, const std::vector<Key>& keys, std::string& out) {
  // An empty track gets no line, and front() and back() below need at least one key.
  if (keys.empty()) return;
  out += owner + " " + name + ": " + Plural(static_cast<int>(keys.size()), "key") + ", frames " +
         std::to_string(keys.front().frame) + " to " + std::to_string(keys.back().frame) + "\n";
  bool ascending = true;
  // The comparison is strict, so two keys on the same frame are reported too.
  for (size_t k = 1; k < keys.size(); ++k) ascending = ascending && keys[k].frame > keys[k - 1].frame;
  if (!ascending) out += "warning: " + owner + " " + name + ": the frames do not ascend\n";
  if (keys.size() > 1 && keys.front().frame != 0)
    out += "warning: " + owner + " " + name + ": the first key is not at frame 0; the engine holds it until then\n";
}

}  // namespace

bool DescribeScene(const void* bytes, size_t size, std::string* description, std::string* failure) {
  Scene scene;
  SceneStream in(bytes, size);
  scene.Read(in);
  // Tested before anything in the scene is read.
  if (!scene.Succeeded()) {
    *failure = in.FailureText();
    return false;
  }
  std::string& out = *description;
  int faces = 0;
  for (const SceneMesh& mesh : scene.meshes) faces += mesh.faceCount;
  out = Plural(scene.meshCount, "mesh", "meshes") + ", " + Plural(faces, "face") + ", " + Plural(scene.lightCount, "light") +
        ", " + Plural(scene.cameraCount, "camera") + ", " + Plural(scene.splineCount, "spline") + "\n";
  // Left out for a scene without faces, where lo and hi could keep their starting infinities.
  if (scene.meshCount > 0 && faces > 0) {
    // Has to run before the loop below, which reads the meshes' current positions.
    scene.UpdateScene(0);
    const float inf = std::numeric_limits<float>::infinity();
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (const SceneMesh& mesh : scene.meshes)
      for (const Vector3& v : mesh.current) {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], p[i]);
          hi[i] = std::max(hi[i], p[i]);
        }
      }
    out += "bounds: (" + Number(lo[0]) + ", " + Number(lo[1]) + ", " + Number(lo[2]) + ") to (" + Number(hi[0]) + ", " +
           Number(hi[1]) + ", " + Number(hi[2]) + ")\n";
  }
  for (int i = 0; i < scene.meshCount; ++i) {
    const SceneMesh& mesh = scene.meshes[i];
    std::string owner = "mesh " + std::to_string(i);
    int drawn = 0;
    // Counts the flags that are set; a flag of any value but 0 adds one.
    for (int edge : mesh.edgeFlags) drawn += edge != 0;
    out += owner + ": " + Plural(mesh.vertexCount, "vertex", "vertices") + ", " + Plural(mesh.faceCount, "face") + ", " +
           Plural(drawn, "edge") + " drawn\n";
    DescribeTrack(owner, "position", mesh.positionTrack.keys, out);
    DescribeTrack(owner, "rotation", mesh.rotationTrack.keys, out);
  }
  for (int i = 0; i < scene.lightCount; ++i)
    DescribeTrack("light " + std::to_string(i), "position", scene.lights[i].track.keys, out);
  for (int i = 0; i < scene.cameraCount; ++i) {
    const SceneCamera& camera = scene.cameras[i];
    std::string owner = "camera " + std::to_string(i);
    out += owner + ": fov " + Number(camera.fov) + ", near " + Number(camera.nearPlane) + ", far " +
           Number(camera.farPlane) + "\n";
    DescribeTrack(owner, "eye", camera.eye.keys, out);
    DescribeTrack(owner, "target", camera.target.keys, out);
    DescribeTrack(owner, "roll", camera.roll.keys, out);
  }
  // Comes last, because the text above is built from the scene's own tracks.
  scene.Release();
  return true;
}
