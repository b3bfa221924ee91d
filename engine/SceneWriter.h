#pragma once
// Writes scene files: the packed little-endian layout that the scene reader
// consumes, from plain descriptions of meshes, lights, cameras and paths.
// Used to make the demo's scenes and the tests' fixtures.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Float3 = std::array<float, 3>;

struct VectorKeyRecord {
  int frame = 0;
  Float3 value{};
  Float3 inTangent{};   // Bézier keys only; units per frame, pointing backwards
  Float3 outTangent{};  // Bézier keys only
};

// type 1: Bézier keys (64 bytes each); any other type: linear (16 bytes).
struct VectorTrackRecord {
  int type = 0;
  std::vector<VectorKeyRecord> keys;
};

// The first key is absolute, every later one relative to the key before.
struct RotationKeyRecord {
  int frame = 0;
  float x = 0, y = 0, z = 0, w = 1;
};

struct RotationTrackRecord {
  int type = 0;
  std::vector<RotationKeyRecord> keys;
};

struct ScalarKeyRecord {
  int frame = 0;
  float value = 0;
};

// type 1: four unused extra values per key (24 bytes); otherwise 8 bytes.
struct ScalarTrackRecord {
  int type = 0;
  std::vector<ScalarKeyRecord> keys;
};

struct FaceRecord {
  int a = 0, b = 0, c = 0;
  Float3 normal{};
  std::array<int, 3> edges{};  // stroke flags of a→b, b→c, c→a
};

struct MeshRecord {
  std::vector<Float3> vertices;
  std::vector<FaceRecord> faces;
  int flags = 0;
  // F[12..14] is the translation; O[r][c] = F[4r + c] the orientation.
  std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  VectorTrackRecord position;
  RotationTrackRecord rotation;
};

struct LightRecord {
  Float3 position{};
  int flags = 0;
  VectorTrackRecord track;
};

struct CameraRecord {
  float nearPlane = 1, farPlane = 100, fov = 1;  // fov: full vertical angle, radians
  int flags = 0;
  Float3 eye{};
  Float3 target{};
  VectorTrackRecord eyeTrack;
  VectorTrackRecord targetTrack;
  ScalarTrackRecord roll;
};

struct SplinePointRecord {
  Float3 in{}, point{}, out{};  // absolute positions
};

struct SplineRecord {
  std::vector<SplinePointRecord> points;
  std::vector<uint8_t> bytes;
};

struct SceneRecord {
  std::vector<MeshRecord> meshes;
  std::vector<LightRecord> lights;
  std::vector<CameraRecord> cameras;
  std::vector<SplineRecord> splines;
};

// Appends values and records to a growing byte string.
class SceneWriter {
 public:
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void WriteByte(uint8_t value);
  void WriteFloat3(const Float3& value);
  void WriteVectorTrack(const VectorTrackRecord& track);
  void WriteRotationTrack(const RotationTrackRecord& track);
  void WriteScalarTrack(const ScalarTrackRecord& track);
  void WriteMesh(const MeshRecord& mesh);
  void WriteLight(const LightRecord& light);
  void WriteCamera(const CameraRecord& camera);
  void WriteSpline(const SplineRecord& spline);
  void WriteScene(const SceneRecord& scene);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The whole file of a scene.
std::string SceneFileBytes(const SceneRecord& scene);
// Writes the file; false when it cannot be written.
bool WriteSceneFile(const std::string& path, const SceneRecord& scene);
// The normal (b − a) × (c − a) of a triangle, not normalised.
Float3 TriangleNormal(const Float3& a, const Float3& b, const Float3& c);
