/*
 * Turns loose triangles into an indexed mesh and decides which edges are drawn. Equal positions
 * are first welded into one vertex, since only shared indices reveal that two faces meet at an
 * edge. Faces without area are then dropped, the rest are gathered around their edges, and a last
 * pass gives each edge its verdict from the source's marks or from the crease angle.
 */
#include "MeshBuilder.h"

#include "SceneMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {


// Compares bit patterns, so only exactly equal coordinates are welded; points a rounding error
// apart stay separate.
struct PositionKey {
  uint32_t bits[3];
  bool operator==(const PositionKey& other) const { return std::memcmp(bits, other.bits, sizeof bits) == 0; }
};

// Different keys may share a hash; the comparison in PositionKey settles those cases.
struct PositionHash {
  size_t operator()(const PositionKey& key) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t b : key.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

PositionKey KeyOf(const Float3& p) {
  PositionKey key;
  for (int i = 0; i < 3; ++i) {
    float v = p[i] == 0 ? 0.0f : p[i];  // −0 and +0 are one place
    std::memcpy(&key.bits[i], &v, sizeof v);
  }
  return key;
}

uint64_t EdgeKey(int a, int b) {
  // Putting the smaller index first gives both directions one key: (7, 3) and (3, 7) meet in the
  // same entry, although neighbouring faces usually run along their edge in opposite directions.
  if (a > b) std::swap(a, b);
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

double Length(const Float3& v) { return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]); }

}  // namespace

void BuildMesh(const TriangleSoup& soup, double creaseDegrees, MeshRecord* mesh) {
  mesh->vertices.clear();
  mesh->faces.clear();
  std::vector<int> welded(soup.positions.size());
  std::unordered_map<PositionKey, int, PositionHash> index;
  index.reserve(soup.positions.size());
  for (size_t i = 0; i < soup.positions.size(); ++i) {
    // Offers the next free vertex number; if the position is known already, emplace keeps the old
    // entry and its number is used.
    auto found = index.emplace(KeyOf(soup.positions[i]), static_cast<int>(mesh->vertices.size()));
    if (found.second) mesh->vertices.push_back(soup.positions[i]);
    welded[i] = found.first->second;
  }

  // The marks are matched to triangles by index, so they count only if there is one set per
  // triangle. Otherwise the crease angle decides.
  const bool sourceEdges = soup.visible.size() == soup.triangles.size() && !soup.visible.empty();
  std::vector<std::array<bool, 3>> visible;  // of the faces kept
  for (size_t t = 0; t < soup.triangles.size(); ++t) {
    const auto& triangle = soup.triangles[t];
    FaceRecord face;
    face.a = welded[triangle[0]];
    face.b = welded[triangle[1]];
    face.c = welded[triangle[2]];
    // Welding can merge corners that the source kept apart. With three distinct corners, a face
    // also touches each of its edges just once.
    if (face.a == face.b || face.b == face.c || face.c == face.a) continue;
    face.normal = TriangleNormal(mesh->vertices[face.a], mesh->vertices[face.b], mesh->vertices[face.c]);
    double area = Length(face.normal);
    // Written as a negation so that NaN is rejected too. The faces kept have a normal of positive,
    // finite length, which the division for the cosine below relies on.
    if (!(area > 0) || !std::isfinite(area)) continue;
    mesh->faces.push_back(face);
    // Grows together with mesh->faces, so one index serves both after triangles were skipped.
    if (sourceEdges) visible.push_back(soup.visible[t]);
  }

  // The faces around each edge, then each edge's verdict.
  struct EdgeFaces {
    int count = 0;
    int first = -1, second = -1;
    bool visible = false;  // a face marks it visible (with the source's edges)
  };
  std::unordered_map<uint64_t, EdgeFaces> edges;
  edges.reserve(mesh->faces.size() * 2);
  auto corners = [](const FaceRecord& f) { return std::array<int, 3>{f.a, f.b, f.c}; };
  for (size_t f = 0; f < mesh->faces.size(); ++f) {
    auto c = corners(mesh->faces[f]);
    for (int e = 0; e < 3; ++e) {
      EdgeFaces& around = edges[EdgeKey(c[e], c[(e + 1) % 3])];
      if (around.count == 0) around.first = static_cast<int>(f);
      if (around.count == 1) around.second = static_cast<int>(f);
      ++around.count;
      if (sourceEdges && visible[f][e]) around.visible = true;
    }
  }
  // A larger angle has a smaller cosine. For 30 degrees the limit is about 0.87: faces at a right
  // angle give 0 and the edge is drawn, while coplanar ones give 1 and it is not.
  const double creaseCosine = std::cos(creaseDegrees * kPi / 180);
  for (size_t f = 0; f < mesh->faces.size(); ++f) {
    FaceRecord& face = mesh->faces[f];
    auto c = corners(face);
    for (int e = 0; e < 3; ++e) {
      const EdgeFaces& around = edges[EdgeKey(c[e], c[(e + 1) % 3])];
      // An edge is drawn once, by the first face around it.
      bool drawn = around.first == static_cast<int>(f);
      if (sourceEdges) {
        drawn = drawn && around.visible;
      } else if (around.count == 2) {
        const Float3& n1 = mesh->faces[around.first].normal;
        const Float3& n2 = mesh->faces[around.second].normal;
        double cosine = (double(n1[0]) * n2[0] + double(n1[1]) * n2[1] + double(n1[2]) * n2[2]) / (Length(n1) * Length(n2));
        drawn = drawn && cosine < creaseCosine;
      }
      face.edges[e] = drawn ? 1 : 0;
    }
  }
}
