#pragma once
// The in-memory scene read from a scene file: meshes with keyframed position
// and rotation, point lights, cameras and Bézier paths, with their per-frame
// animation. Reading and animation touch no OpenGL; the drawing operations
// declared here live in SceneRender.cpp.
#include <cstddef>
#include <vector>

#include "engine/SceneStream.h"

// Every scene object fills itself from a scene stream and frees what it
// allocated (the object itself stays).
class SceneItem {
 public:
  virtual ~SceneItem() = default;
  virtual void Read(SceneStream& in) = 0;
  virtual void Release() = 0;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  void Read(SceneStream& in);
};

// x, y, z and the scalar part w.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  void Read(SceneStream& in);
};

struct Matrix4 {
  float m[16] = {};
  void Read(SceneStream& in);
};

// Vectors normalised by the engine: long enough ones are scaled to unit
// length, the rest become (1, 1, 1).
Vector3 ShortVectorRule(Vector3 v);
// p ⊗ q, Hamilton product with p on the left.
Quaternion Multiply(const Quaternion& p, const Quaternion& q);
// Spherical interpolation, not renormalised and without flipping to the
// shorter arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float u);

// The keyframe bookkeeping shared by the three tracks.
struct TrackCursor {
  int currentKey = 0;
  int keyCount = 0;
  int type = 0;
};

// The interval of keys that a phase falls in: key i to key j at u from 0 to 1.
struct KeyInterval {
  int i = 0, j = 0;
  float u = 0;
};

// Finds the interval of the keys' times (n >= 2) that holds phase, resuming
// from and updating the cursor's current key and walking only forward. The
// walk visits each pair at most once, so it always ends: a phase that no
// pair holds (keys not starting at 0, frames out of order, a phase outside
// 0 to 1) takes the first key at or before the first key's time, else the
// last key. A phase that is not a number counts as 0.
KeyInterval FindInterval(TrackCursor& cursor, const float* times, size_t stride, float phase);

template <class Key>
KeyInterval FindInterval(TrackCursor& cursor, const std::vector<Key>& keys, float phase) {
  return FindInterval(cursor, &keys[0].time, sizeof(Key), phase);
}

struct ScalarKey {
  int frame = 0;
  float time = 0;
  float value = 0;
  float extra[4] = {};
};

struct VectorKey {
  Vector3 value;
  int frame = 0;
  float time = 0;
  Vector3 outTangent;
  Vector3 inTangent;
  float extra[6] = {};
};

struct RotationKey {
  int frame = 0;
  float time = 0;
  Quaternion rotation;  // absolute after Read
};

class ScalarTrack : public SceneItem, public TrackCursor {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  void Evaluate(float phase);
  std::vector<ScalarKey> keys;
  float value = 0;
};

class VectorTrack : public SceneItem, public TrackCursor {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  void Evaluate(float phase);
  std::vector<VectorKey> keys;
  Vector3 value;  // the current value; its owner's position
  Vector3 pivot;  // used by meshes only
};

class RotationTrack : public SceneItem, public TrackCursor {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  void Evaluate(float phase);
  std::vector<RotationKey> keys;
  Quaternion rotation;  // the current rotation
  Matrix4 matrix;       // its orientation, O[r][c] = m[4r + c]
};

class SceneMesh;
class SceneLight;

class SceneFace : public SceneItem {
 public:
  void Read(SceneStream& in) override;
  void Release() override {}
  void LightFace(const SceneLight* light);
  float intensity = 0;
  int a = 0, b = 0, c = 0;
  Vector3 normal;
  Vector3 fileNormal;
  Vector3 centre;
  SceneMesh* mesh = nullptr;
};

class SceneMesh : public SceneItem {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  void AnimateMesh(float phase);
  // The position track's value is the mesh's position, and the rotation
  // track's quaternion and matrix are its orientation.
  Vector3& Position() { return positionTrack.value; }
  Matrix4& Orientation() { return rotationTrack.matrix; }

  VectorTrack positionTrack;
  RotationTrack rotationTrack;
  std::vector<Vector3> current;
  std::vector<Vector3> file;
  std::vector<SceneFace> faces;
  int vertexCount = 0;
  int faceCount = 0;
  int flags = 0;
  std::vector<int> edgeFlags;  // 3 per face: a→b, b→c, c→a
};

class SceneLight : public SceneItem {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  VectorTrack track;  // its value is the animated position
  Vector3 position;   // the copy that lighting reads
  int flags = 0;
};

class SceneCamera : public SceneItem {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  // Loads the perspective of near, far, fov and aspect as the projection.
  void ApplyProjection();
  // Loads the view from the eye to the target with the roll as the model-view.
  void ApplyView();
  Vector3& Eye() { return eye.value; }
  Vector3& Target() { return target.value; }
  float Roll() const { return roll.value; }

  VectorTrack eye;
  Matrix4 matrix;  // workspace of ApplyProjection and ApplyView
  ScalarTrack roll;
  Vector3 up;
  VectorTrack target;
  float aspect = 1;
  float nearPlane = 1, farPlane = 100, fov = 1;
  int flags = 0;
};

class SceneSpline : public SceneItem {
 public:
  void Read(SceneStream& in) override;
  void Release() override;
  int pointCount = 0;
  std::vector<Vector3> points;
  std::vector<Vector3> inOffsets;
  std::vector<Vector3> outOffsets;
  std::vector<char> bytes;
};

class Scene : public SceneItem {
 public:
  // Reads the whole scene from the stream. A stream that fails (short
  // file, bad count, face corner outside its mesh) leaves the scene empty;
  // Succeeded() then says false.
  void Read(SceneStream& in) override;
  void Release() override;
  bool Succeeded() const { return succeeded; }

  // Brings every track, vertex, normal and face light to the phase (0 to 1).
  void UpdateScene(float phase);
  // With null: one vertical strip of the 640 × 480 screen per camera, each
  // drawn through its camera. With a camera: the sketch passes into the
  // current viewport and matrices.
  void DrawScene(SceneCamera* camera);

  int meshCount = 0, lightCount = 0, cameraCount = 0, splineCount = 0;
  std::vector<SceneMesh> meshes;
  std::vector<SceneLight> lights;
  std::vector<SceneCamera> cameras;
  std::vector<SceneSpline> splines;

 private:
  void DrawSketch();
  bool succeeded = false;
};

// The music coupling of the sketch, finite for every input.
// Scale of the pulse from the spectrum's bin 100.
float MusicScale(float bin100);
// Horizontal push of the two colour copies from the spectrum's bin 200.
float MusicShift(float bin200);
// Stroke wobble from the music level (128 = full scale).
float MusicJitter(int level);
