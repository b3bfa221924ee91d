/*
 * Reorders a scene in place: first the faces within each mesh, then the meshes, both by falling
 * distance from the eye. StartPose carries file positions to where they stand at the start, and
 * distances are measured there. Both sorts arrange indices and are stable, so equal distances keep
 * their file order.
 */
#include "PainterOrder.h"

#include <algorithm>
#include <numeric>

namespace {

using Point = std::array<double, 3>;

// The square orders distances as the distance itself would, so no root is taken.
double Distance2(const Point& a, const Float3& b) {
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// Where a point of the mesh's file positions stands at the start: turned
// about the vertices' mean by the matrix and carried to its translation.
struct StartPose {
  // Keeps a reference to the mesh's matrix, so the mesh must stay in place while the pose is used.
  explicit StartPose(const MeshRecord& mesh) : m(mesh.matrix) {
    for (const Float3& v : mesh.vertices)
      for (int i = 0; i < 3; ++i) pivot[i] += v[i];
    for (double& p : pivot) p /= static_cast<double>(mesh.vertices.size());
  }
  Point Place(const Point& p) const {
    Point d{p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]};
    Point out;
    // Row r of the turn is at m[4r] to m[4r + 2], the translation at m[12] to m[14].
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * d[0] + m[4 * r + 1] * d[1] + m[4 * r + 2] * d[2] + m[12 + r];
    return out;
  }
  const std::array<float, 16>& m;
  Point pivot{};
};

Point FaceCentre(const MeshRecord& mesh, const FaceRecord& face) {
  Point c{};
  for (int corner : {face.a, face.b, face.c})
    for (int i = 0; i < 3; ++i) c[i] += mesh.vertices[corner][i] / 3.0;
  return c;
}

}  // namespace

void SortForPainter(SceneRecord& scene, const Float3& eye) {
  std::vector<double> meshDistance;
  for (MeshRecord& mesh : scene.meshes) {
    StartPose pose(mesh);
    std::vector<double> distance(mesh.faces.size());
    for (size_t f = 0; f < mesh.faces.size(); ++f) distance[f] = Distance2(pose.Place(FaceCentre(mesh, mesh.faces[f])), eye);
    std::vector<size_t> order(mesh.faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
    std::vector<FaceRecord> sorted;
    sorted.reserve(order.size());
    for (size_t f : order) sorted.push_back(mesh.faces[f]);
    mesh.faces = std::move(sorted);
    // Placing the pivot gives the matrix's translation, so a mesh is ranked by its centre alone.
    meshDistance.push_back(Distance2(pose.Place(pose.pivot), eye));
  }
  std::vector<size_t> order(scene.meshes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return meshDistance[a] > meshDistance[b]; });
  std::vector<MeshRecord> sorted;
  sorted.reserve(order.size());
  // Each index occurs once, so no mesh is moved from twice.
  for (size_t m : order) sorted.push_back(std::move(scene.meshes[m]));
  scene.meshes = std::move(sorted);
}
