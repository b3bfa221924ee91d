// Reading scene objects from a scene stream and releasing them.
#include "engine/Scene.h"
#include "engine/SceneStream.h"

namespace {

// Smallest byte counts of the records, used to refuse counts that the rest
// of the file cannot hold before anything is allocated by them.
constexpr size_t kMinMeshBytes = 4 + 4 + 4 + 16 * 4 + 4 + 4;
// Position, flags and the key count of the track. A track without keys is stored as its count
// alone, so only those 4 bytes are certain.
constexpr size_t kMinLightBytes = 3 * 4 + 4 + 4;
// Near, far and fov, the flags, eye, target, then the key counts of three tracks.
constexpr size_t kMinCameraBytes = 3 * 4 + 4 + 3 * 4 + 3 * 4 + 4 + 4 + 4;
// The point count and the count of trailing bytes.
constexpr size_t kMinSplineBytes = 4 + 4;
constexpr size_t kVertexBytes = 3 * 4;
constexpr size_t kFaceBytes = 6 * 4 + 3 * 4;  // corners, normal, and its edge flags
// Incoming handle, point and outgoing handle, three floats each.
constexpr size_t kPointBytes = 9 * 4;
// Frame and value only. Type 1 keys are longer, but the type is not yet known when the count is
// checked, so the shorter form sets the limit.
constexpr size_t kMinScalarKeyBytes = 4 + 4;
constexpr size_t kMinVectorKeyBytes = 4 + 3 * 4;
constexpr size_t kRotationKeyBytes = 4 + 4 * 4;

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
template <class T>
void Free(std::vector<T>& items) {
  std::vector<T>().swap(items);
}

// Key times are the frames as fractions of the last key's frame. When that
// frame is 0 every key stands at time 0 (the quotient would be undefined).
template <class Key>
void ComputeTimes(std::vector<Key>& keys) {
  // Needs at least one key, so the Read methods return early on a count of 0. Frames 0, 30 and 120
  // become times 0, 0.25 and 1.
  int last = keys.back().frame;
  for (Key& key : keys)
    key.time = last != 0 ? static_cast<float>(static_cast<double>(key.frame) / last) : 0.0f;
}

}  // namespace

void Vector3::Read(SceneStream& in) {
  in.ReadFloat(&x);
  in.ReadFloat(&y);
  in.ReadFloat(&z);
}

void Quaternion::Read(SceneStream& in) {
  in.ReadFloat(&x);
  in.ReadFloat(&y);
  in.ReadFloat(&z);
  in.ReadFloat(&w);
}

void Matrix4::Read(SceneStream& in) {
  for (float& value : m) in.ReadFloat(&value);
}

void ScalarTrack::Read(SceneStream& in) {
  currentKey = 0;
  Free(keys);
  // No fixed roll precedes this track in the camera's record, so an empty one falls back to 0.
  value = 0;
  keyCount = in.ReadCount(kMinScalarKeyBytes);
  if (keyCount == 0) return;
  // The type is stored only when there are keys; reading it for an empty track would swallow the
  // next value in the stream.
  in.ReadInt(&type);
  keys.resize(keyCount);
  for (ScalarKey& key : keys) {
    in.ReadInt(&key.frame);
    in.ReadFloat(&key.value);
    // Evaluate does not use these four values, but they must be consumed for the next key to start
    // at the right byte.
    if (type == 1)
      for (float& extra : key.extra) in.ReadFloat(&extra);
  }
  ComputeTimes(keys);
  value = keys[0].value;
}

void ScalarTrack::Release() {
  Free(keys);
  keyCount = 0;
}

void VectorTrack::Read(SceneStream& in) {
  currentKey = 0;
  Free(keys);
  keyCount = in.ReadCount(kMinVectorKeyBytes);
  if (keyCount == 0) return;  // the value keeps the owner's default
  in.ReadInt(&type);
  keys.resize(keyCount);
  for (VectorKey& key : keys) {
    in.ReadInt(&key.frame);
    key.value.Read(in);
    if (type == 1) {
      // The file holds the incoming tangent first, the reverse of their order in VectorKey.
      key.inTangent.Read(in);
      key.outTangent.Read(in);
      for (float& extra : key.extra) in.ReadFloat(&extra);
    }
  }
  ComputeTimes(keys);
  // The first key replaces the fixed value that the owner read earlier.
  value = keys[0].value;
}

void VectorTrack::Release() {
  Free(keys);
  keyCount = 0;
}

// Turns the file's relative rotations into absolute ones in ascending key order, since each
// product needs its finished predecessor. Steps of 30° about one axis, stored as 30, 30, 30,
// become 30, 60 and 90.
void RotationTrack::Read(SceneStream& in) {
  currentKey = 0;
  Free(keys);
  keyCount = in.ReadCount(kRotationKeyBytes);
  if (keyCount == 0) return;
  in.ReadInt(&type);
  keys.resize(keyCount);
  for (RotationKey& key : keys) {
    in.ReadInt(&key.frame);
    key.rotation.Read(in);
  }
  // Every key after the first is stored relative to the one before it.
  for (int i = 1; i < keyCount; ++i) keys[i].rotation = Multiply(keys[i - 1].rotation, keys[i].rotation);
  ComputeTimes(keys);
  // Evaluate does not assign the rotation of a single-key track, so it has to be set here.
  rotation = keys[0].rotation;
}

void RotationTrack::Release() {
  Free(keys);
  keyCount = 0;
}

// The owning mesh must have set the back pointer and read its vertices first, as the corners are
// checked against its count and the centre is computed from its points.
void SceneFace::Read(SceneStream& in) {
  // Remembered so that a failure names the byte where the corners start, not the one after the
  // normal.
  size_t start = in.Offset();
  in.ReadInt(&a);
  in.ReadInt(&b);
  in.ReadInt(&c);
  fileNormal.Read(in);
  normal = fileNormal;
  int n = mesh->vertexCount;
  // Checked before the corners index the vertex array below. In a mesh without vertices every face
  // fails here.
  if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) {
    in.Fail(start, "a face corner outside the mesh's vertices");
    return;
  }
  const std::vector<Vector3>& v = mesh->current;
  constexpr float kThird = 0.33333334f;
  centre.x = (v[c].x + v[a].x + v[b].x) * kThird;
  centre.y = (v[c].y + v[a].y + v[b].y) * kThird;
  centre.z = (v[c].z + v[a].z + v[b].z) * kThird;
}

// Follows the file's order: both counts, vertices, faces, flags, matrix, the two tracks and the
// edge flags.
void SceneMesh::Read(SceneStream& in) {
  vertexCount = in.ReadCount(kVertexBytes);
  faceCount = in.ReadCount(kFaceBytes);
  file.assign(vertexCount, Vector3());
  current.assign(vertexCount, Vector3());
  faces.assign(faceCount, SceneFace());
  edgeFlags.assign(3 * static_cast<size_t>(faceCount), 0);
  for (int k = 0; k < vertexCount; ++k) {
    file[k].Read(in);
    current[k] = file[k];
  }
  for (SceneFace& face : faces) {
    // The pointer stays valid only while the mesh stays at its address. Scene::Read sizes the list
    // before filling it; moving or copying a mesh afterwards would leave its faces pointing at the
    // old object.
    face.mesh = this;
    face.Read(in);
  }
  in.ReadInt(&flags);
  Matrix4& orientation = Orientation();
  orientation.Read(in);
  // Elements 12 to 14 of the file's matrix are the translation. They become the default position,
  // so this must precede the position track's Read, whose first key overrides it.
  Position() = Vector3{orientation.m[12], orientation.m[13], orientation.m[14]};
  orientation.m[12] = orientation.m[13] = orientation.m[14] = 0;
  positionTrack.Read(in);
  rotationTrack.Read(in);
  // The pivot is the average of the file's vertices, the point AnimateMesh turns the mesh about.
  Vector3 sum;
  for (const Vector3& v : file) {
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
  }
  // An empty mesh's pivot is never used; 0 keeps it finite.
  float n = vertexCount > 0 ? static_cast<float>(vertexCount) : 1.0f;
  positionTrack.pivot = Vector3{sum.x / n, sum.y / n, sum.z / n};
  for (int& edge : edgeFlags) in.ReadInt(&edge);
}

void SceneMesh::Release() {
  Free(edgeFlags);
  Free(current);
  Free(file);
  Free(faces);
  positionTrack.Release();
  rotationTrack.Release();
}

void SceneLight::Read(SceneStream& in) {
  position.Read(in);
  // Without keys the track keeps this value, and UpdateScene copies it back into the light's
  // position unchanged.
  track.value = position;
  in.ReadInt(&flags);
  track.Read(in);
}

void SceneLight::Release() { track.Release(); }

void SceneCamera::Read(SceneStream& in) {
  in.ReadFloat(&nearPlane);
  in.ReadFloat(&farPlane);
  in.ReadFloat(&fov);
  in.ReadInt(&flags);
  // The fixed eye and target come before the tracks and serve as their values when those have no
  // keys. The aspect is not in the file; DrawScene sets it for each strip.
  eye.value.Read(in);
  target.value.Read(in);
  eye.Read(in);
  target.Read(in);
  roll.Read(in);
}

void SceneCamera::Release() {
  roll.Release();
  eye.Release();
  target.Release();
}

void SceneSpline::Read(SceneStream& in) {
  pointCount = in.ReadCount(kPointBytes);
  points.assign(pointCount, Vector3());
  inOffsets.assign(pointCount, Vector3());
  outOffsets.assign(pointCount, Vector3());
  for (int k = 0; k < pointCount; ++k) {
    Vector3 handle;
    handle.Read(in);
    points[k].Read(in);
    // Handles are absolute in the file and kept relative to their point: a handle at 3 for a point
    // at 5 is stored as -2. The incoming one therefore waits in a temporary until the point is
    // read.
    inOffsets[k] = Vector3{handle.x - points[k].x, handle.y - points[k].y, handle.z - points[k].z};
    handle.Read(in);
    outOffsets[k] = Vector3{handle.x - points[k].x, handle.y - points[k].y, handle.z - points[k].z};
  }
  int byteCount = in.ReadCount(1);
  Free(bytes);
  if (byteCount > 0) {
    bytes.resize(byteCount);
    for (char& byte : bytes) in.ReadByte(&byte);
  }
}

void SceneSpline::Release() {
  Free(points);
  Free(inOffsets);
  Free(outOffsets);
  Free(bytes);
}

void Scene::Read(SceneStream& in) {
  // Each list's count belongs to the scene, each element to its record.
  auto readList = [&in](auto& items, int& count, size_t minBytes, const char* kind) {
    in.BeginRecord("scene");
    count = in.ReadCount(minBytes);
    // The count has already been checked against the bytes left, which bounds this allocation.
    items.resize(count);
    for (int i = 0; i < count; ++i) {
      in.BeginRecord(kind, i);
      items[i].Read(in);
    }
  };
  readList(meshes, meshCount, kMinMeshBytes, "mesh");
  readList(lights, lightCount, kMinLightBytes, "light");
  readList(cameras, cameraCount, kMinCameraBytes, "camera");
  readList(splines, splineCount, kMinSplineBytes, "spline");
  in.BeginRecord("scene");
  // Tested once, after all four lists: when the stream fails, later counts read as 0 and later
  // lists stay empty. Whatever was read before the failure is then dropped.
  succeeded = !in.Failed();
  if (!succeeded) Release();
}

void Scene::Release() {
  for (SceneMesh& mesh : meshes) mesh.Release();
  Free(meshes);
  for (SceneLight& light : lights) light.Release();
  Free(lights);
  for (SceneCamera& camera : cameras) camera.Release();
  Free(cameras);
  for (SceneSpline& spline : splines) spline.Release();
  Free(splines);
  // DrawScene loops on the camera count, so it must not outlive the list.
  meshCount = lightCount = cameraCount = splineCount = 0;
}
