/*
 * Serialises a scene top-down: WriteScene emits each list as a count followed by its records, and
 * every value ends in WriteInt or WriteByte, which append to the one shared bytes_. Nothing is
 * tagged, padded for alignment or given an offset, so a reader finds a field only by consuming all
 * that precedes it: the order of the calls is the format. The buffer is never cleared, so a second
 * WriteScene on one writer appends to the first.
 */
#include "engine/SceneWriter.h"

#include <cstdio>
#include <cstring>

void SceneWriter::WriteInt(int32_t value) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  // Shifting the value instead of copying its memory keeps the byte order the same on any host:
  // 0x01020304 is appended as 04 03 02 01.
  for (int k = 0; k < 4; ++k) bytes_ += static_cast<char>((word >> (8 * k)) & 0xFF);
}

void SceneWriter::WriteFloat(float value) {
  int32_t word;
  std::memcpy(&word, &value, sizeof word);
  WriteInt(word);
}

void SceneWriter::WriteByte(uint8_t value) { bytes_ += static_cast<char>(value); }

void SceneWriter::WriteFloat3(const Float3& value) {
  for (float v : value) WriteFloat(v);
}

void SceneWriter::WriteVectorTrack(const VectorTrackRecord& track) {
  WriteInt(static_cast<int32_t>(track.keys.size()));
  // An empty track is its zero count alone, 4 bytes with no type after it.
  if (track.keys.empty()) return;
  WriteInt(track.type);
  for (const VectorKeyRecord& key : track.keys) {
    WriteInt(key.frame);
    WriteFloat3(key.value);
    if (track.type == 1) {
      WriteFloat3(key.inTangent);
      WriteFloat3(key.outTangent);
      // Zeros fill the key up to its fixed size: 4 bytes of frame, 36 of vectors and 24 here make
      // 64.
      for (int k = 0; k < 6; ++k) WriteFloat(0);
    }
  }
}

void SceneWriter::WriteRotationTrack(const RotationTrackRecord& track) {
  WriteInt(static_cast<int32_t>(track.keys.size()));
  if (track.keys.empty()) return;
  // Unlike in the other tracks, the type leaves the key size alone: 20 bytes for any value.
  WriteInt(track.type);
  for (const RotationKeyRecord& key : track.keys) {
    WriteInt(key.frame);
    WriteFloat(key.x);
    WriteFloat(key.y);
    WriteFloat(key.z);
    WriteFloat(key.w);
  }
}

void SceneWriter::WriteScalarTrack(const ScalarTrackRecord& track) {
  WriteInt(static_cast<int32_t>(track.keys.size()));
  if (track.keys.empty()) return;
  WriteInt(track.type);
  for (const ScalarKeyRecord& key : track.keys) {
    WriteInt(key.frame);
    WriteFloat(key.value);
    if (track.type == 1)
      for (int k = 0; k < 4; ++k) WriteFloat(0);
  }
}

void SceneWriter::WriteMesh(const MeshRecord& mesh) {
  WriteInt(static_cast<int32_t>(mesh.vertices.size()));
  WriteInt(static_cast<int32_t>(mesh.faces.size()));
  for (const Float3& v : mesh.vertices) WriteFloat3(v);
  for (const FaceRecord& face : mesh.faces) {
    WriteInt(face.a);
    WriteInt(face.b);
    WriteInt(face.c);
    WriteFloat3(face.normal);
  }
  WriteInt(mesh.flags);
  for (float f : mesh.matrix) WriteFloat(f);
  WriteVectorTrack(mesh.position);
  WriteRotationTrack(mesh.rotation);
  // The edge flags form a second pass over the faces, behind the variable-length tracks. They
  // carry no count of their own and rely on the face count and order written above.
  for (const FaceRecord& face : mesh.faces)
    for (int edge : face.edges) WriteInt(edge);
}

void SceneWriter::WriteLight(const LightRecord& light) {
  WriteFloat3(light.position);
  WriteInt(light.flags);
  WriteVectorTrack(light.track);
}

void SceneWriter::WriteCamera(const CameraRecord& camera) {
  WriteFloat(camera.nearPlane);
  WriteFloat(camera.farPlane);
  WriteFloat(camera.fov);
  WriteInt(camera.flags);
  WriteFloat3(camera.eye);
  WriteFloat3(camera.target);
  WriteVectorTrack(camera.eyeTrack);
  WriteVectorTrack(camera.targetTrack);
  WriteScalarTrack(camera.roll);
}

void SceneWriter::WriteSpline(const SplineRecord& spline) {
  WriteInt(static_cast<int32_t>(spline.points.size()));
  for (const SplinePointRecord& p : spline.points) {
    WriteFloat3(p.in);
    WriteFloat3(p.point);
    WriteFloat3(p.out);
  }
  // Written even when zero, so an empty spline still takes 8 bytes.
  WriteInt(static_cast<int32_t>(spline.bytes.size()));
  for (uint8_t b : spline.bytes) WriteByte(b);
}

void SceneWriter::WriteScene(const SceneRecord& scene) {
  WriteInt(static_cast<int32_t>(scene.meshes.size()));
  for (const MeshRecord& mesh : scene.meshes) WriteMesh(mesh);
  WriteInt(static_cast<int32_t>(scene.lights.size()));
  for (const LightRecord& light : scene.lights) WriteLight(light);
  WriteInt(static_cast<int32_t>(scene.cameras.size()));
  for (const CameraRecord& camera : scene.cameras) WriteCamera(camera);
  WriteInt(static_cast<int32_t>(scene.splines.size()));
  for (const SplineRecord& spline : scene.splines) WriteSpline(spline);
}

std::string SceneFileBytes(const SceneRecord& scene) {
  SceneWriter writer;
  writer.WriteScene(scene);
  return writer.bytes();
}

bool WriteSceneFile(const std::string& path, const SceneRecord& scene) {
  std::string bytes = SceneFileBytes(scene);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also flushes buffered data, so its failure counts too.
  return std::fclose(file) == 0 && ok;
}

Float3 TriangleNormal(const Float3& a, const Float3& b, const Float3& c) {
  Float3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  Float3 v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  // With a at the origin, b = (1,0,0) and c = (0,1,0) this gives (0,0,1); swapping b and c flips
  // the sign, and corners on one line give zero.
  return Float3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
