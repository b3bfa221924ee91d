// Bringing a scene to one phase of its animation: keyframe interpolation,
// mesh transformation and per-face lighting, all on the processor.
#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

// A length that is not a number fails the comparison too, so it also gives (1, 1, 1). That
// fallback is about 1.73 long, so a caller's dot product with it is not a plain cosine.
Vector3 ShortVectorRule(Vector3 v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0.005f) return Vector3{v.x / length, v.y / length, v.z / length};
  return Vector3{1, 1, 1};
}

Quaternion Multiply(const Quaternion& p, const Quaternion& q) {
  Quaternion r;
  r.w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
  r.x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y;
  r.y = p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x;
  r.z = p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w;
  return r;
}

// Weights the two keys by the angle between them in four dimensions. Perpendicular keys (c = 0) at
// u = 0.5 each get sin(45°) / 1 = 0.707, which keeps the result at unit length where a plain
// average would shorten it.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float u) {
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Nearly equal unit keys can round c just past 1.
  c = std::clamp(c, -1.0f, 1.0f);
  float theta = std::acos(c);
  float wa, wb;
  // Below this angle the sine is too close to 0 to divide by, and a linear blend is practically
  // the same. Writing the test negated sends a theta that is not a number here as well.
  if (!(theta >= 0.0005f)) {
    wa = 1 - u;
    wb = u;
  } else {
    float sine = std::sin(theta);
    wa = std::sin((1 - u) * theta) / sine;
    wb = std::sin(u * theta) / sine;
  }
  Quaternion r;
  r.x = wa * a.x + wb * b.x;
  r.y = wa * a.y + wb * b.y;
  r.z = wa * a.z + wb * b.z;
  r.w = wa * a.w + wb * b.w;
  return r;
}

KeyInterval FindInterval(TrackCursor& cursor, const float* times, size_t stride, float phase) {
  const int n = cursor.keyCount;
  auto time = [&](int k) {
    return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(times) + k * stride);
  };
  if (std::isnan(phase)) phase = 0;
  // The cursor survives between calls, so it is checked against the present key count before it
  // indexes anything.
  if (cursor.currentKey < 0 || cursor.currentKey >= n) cursor.currentKey = 0;
  int i = cursor.currentKey;
  // Each pair of neighbouring keys, the wrap from the last to the first
  // included, is tried at most once.
  for (int step = 0; step < n; ++step) {
    int j = (i + 1) % n;
    // Both ends count as inside, so a phase exactly on a key is held by the first pair tried that
    // touches it.
    if (!(phase < time(i) || phase > time(j))) {
      float span = std::fabs(time(j) - time(i));
      // Two keys at the same time have no span. Taking u as 0 selects key i instead of dividing 0
      // by 0.
      return KeyInterval{i, j, span > 0 ? (phase - time(i)) / span : 0.0f};
    }
    i = j;
    cursor.currentKey = i;
  }
  // Reached after a full lap, which leaves the cursor where it started. Using n - 2 is why callers
  // must have at least two keys.
  if (phase <= time(0)) return KeyInterval{0, 1, 0.0f};
  return KeyInterval{n - 2, n - 1, 1.0f};
}

// Interpolates linearly whatever the type. Without keys the value stays at the 0 that Read gave
// it.
void ScalarTrack::Evaluate(float phase) {
  if (keyCount >= 2) {
    KeyInterval k = FindInterval(*this, keys, phase);
    value = keys[k.i].value + k.u * (keys[k.j].value - keys[k.i].value);
  } else if (keyCount == 1) {
    value = keys[0].value;
  }
}

void VectorTrack::Evaluate(float phase) {
  if (keyCount == 1) {
    value = keys[0].value;
    return;
  }
  // Without keys the value remains the fixed position that the owner read from its own record.
  if (keyCount < 2) return;
  KeyInterval k = FindInterval(*this, keys, phase);
  const VectorKey& from = keys[k.i];
  const VectorKey& to = keys[k.j];
  const float u = k.u;
  // Type 1 is a cubic Bézier whose inner control points are each key's value plus d times its
  // tangent. As d is a third of the frame distance, tangents are in units per frame. For keys 30
  // frames apart, d is 10, and at u = 0.5 the weights are 0.5, 3.75, 3.75 and 0.5.
  if (type == 1) {
    float d = static_cast<float>(static_cast<double>(to.frame) - from.frame) * 0.33333334f;
    float s = 1 - u;
    float w0 = s * s * s + 3 * s * s * u;
    float w1 = 3 * s * s * u * d;
    float w2 = 3 * s * u * u * d;
    float w3 = u * u * u + 3 * u * u * s;
    value.x = w0 * from.value.x + w1 * from.outTangent.x + w2 * to.inTangent.x + w3 * to.value.x;
    value.y = w0 * from.value.y + w1 * from.outTangent.y + w2 * to.inTangent.y + w3 * to.value.y;
    value.z = w0 * from.value.z + w1 * from.outTangent.z + w2 * to.inTangent.z + w3 * to.value.z;
  } else {
    value.x = from.value.x + u * (to.value.x - from.value.x);
    value.y = from.value.y + u * (to.value.y - from.value.y);
    value.z = from.value.z + u * (to.value.z - from.value.z);
  }
}

// With no keys this returns before touching the matrix, so a mesh keeps the orientation read from
// its file. A single key skips the interpolation, but its matrix is still built from the rotation
// that Read stored.
void RotationTrack::Evaluate(float phase) {
  if (keyCount == 0) return;
  if (keyCount >= 2) {
    KeyInterval k = FindInterval(*this, keys, phase);
    rotation = Slerp(keys[k.i].rotation, keys[k.j].rotation, k.u);
  }
  // The transpose of the usual rotation matrix: applied as O·v it turns by
  // the conjugate rotation, as the scene files expect.
  const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
  // For a quarter turn about z (z = w = 0.707), m[1] is 1 and m[4] is -1, so O·(1, 0, 0) gives (0,
  // -1, 0).
  float* m = matrix.m;
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y + w * z);
  m[2] = 2 * (x * z - w * y);
  m[4] = 2 * (x * y - w * z);
  m[5] = 1 - 2 * (x * x + z * z);
  m[6] = 2 * (y * z + w * x);
  m[8] = 2 * (x * z + w * y);
  m[9] = 2 * (y * z - w * x);
  m[10] = 1 - 2 * (x * x + y * y);
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

namespace {
Vector3 Rotate(const float* m, const Vector3& v) {
  return Vector3{m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                 m[8] * v.x + m[9] * v.y + m[10] * v.z};
}
}  // namespace

// Starts from the file's vertices and normals each time, so rounding does not build up over frames
// and phases may come in any order. Both tracks must be evaluated first, because the matrix and
// position used below are references to their results.
void SceneMesh::AnimateMesh(float phase) {
  rotationTrack.Evaluate(phase);
  positionTrack.Evaluate(phase);
  const float* m = Orientation().m;
  const Vector3& position = Position();
  const Vector3& pivot = positionTrack.pivot;
  for (int k = 0; k < vertexCount; ++k) {
    // The vertex turns about the pivot and is then placed at the position, so a vertex on the
    // pivot lands exactly on the position. The position is therefore where the pivot goes, not an
    // offset added to the file's coordinates.
    Vector3 turned = Rotate(m, Vector3{file[k].x - pivot.x, file[k].y - pivot.y, file[k].z - pivot.z});
    current[k] = Vector3{turned.x + position.x, turned.y + position.y, turned.z + position.z};
  }
  for (SceneFace& face : faces) face.normal = ShortVectorRule(Rotate(m, face.fileNormal));
}

// A null light resets the sum and each real light adds to it, so the null call must come first for
// every phase.
void SceneFace::LightFace(const SceneLight* light) {
  if (!light) {
    intensity = 0;
    return;
  }
  Vector3 d = ShortVectorRule(Vector3{light->position.x - centre.x, light->position.y - centre.y,
                                      light->position.z - centre.z});
  // AnimateMesh can leave the fallback (1, 1, 1) in the normal; this second pass brings that to
  // unit length.
  normal = ShortVectorRule(normal);
  float k = d.x * normal.x + d.y * normal.y + d.z * normal.z;
  // A light behind the face adds nothing rather than darkening it: 0.6 and -0.3 give 0.6. The sum
  // has no upper limit, so several lights can take it past 1.
  if (k > 0) intensity += k;
}

// Lights are moved before any mesh is lit, because LightFace reads the copied position and not the
// track. Each mesh is animated before its faces are lit, so that they use normals of the same
// phase.
void Scene::UpdateScene(float phase) {
  for (SceneCamera& camera : cameras) {
    camera.roll.Evaluate(phase);
    camera.eye.Evaluate(phase);
    camera.target.Evaluate(phase);
  }
  for (SceneLight& light : lights) {
    light.track.Evaluate(phase);
    light.position = light.track.value;
  }
  for (SceneMesh& mesh : meshes) {
    mesh.AnimateMesh(phase);
    for (SceneFace& face : mesh.faces) {
      face.LightFace(nullptr);
      for (const SceneLight& light : lights) face.LightFace(&light);
    }
  }
}
