#include "ModelMapping.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "MeshBuilder.h"
#include "NodeAnimation.h"
#include "PainterOrder.h"
#include "engine/Scene.h"

namespace {

// The most faces and keys a scene file may get: far beyond any model the
// moteur draws, and a bound on what a small hostile file can make us write.
constexpr size_t kMaxFaces = 4000000;
constexpr size_t kMaxKeys = 20000000;
// The angle of the camera added to frame a model, and its strip's shape.
constexpr double kFramingFov = kPi / 4;
constexpr double kScreenAspect = 640.0 / 480.0;

Float3 ToFloat3(Vec3 v) { return Float3{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
Vec3 ToVec3(const aiVector3D& v) { return Vec3{v.x, v.y, v.z}; }

bool IsFinite(const Float3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

void CheckFinite(const Float3& v) {
  if (!IsFinite(v)) throw ImportError{"a position or direction is too large for the scene file's numbers"};
}

// The rotation as the engine's rotation keys: the engine turns vectors by
// the conjugate of a key's quaternion, accumulates every key after the
// first onto the one before, and interpolates without taking the shorter
// way, so neighbouring keys are kept on one side and each relative key is
// taken against the engine's own float accumulation, which it meets
// without drift.
RotationTrackRecord RotationKeys(const std::vector<int>& frames, const std::vector<Mat3>& rotations) {
  RotationTrackRecord track;
  Quaternion accumulated;
  Quat previous;
  for (size_t k = 0; k < frames.size(); ++k) {
    Quat e = Conjugate(QuatFromRotation(rotations[k]));
    if (k > 0 && Dot(e, previous) < 0) e = Quat{-e.x, -e.y, -e.z, -e.w};
    previous = e;
    Quat stored = e;
    if (k > 0) {
      Quat sum{accumulated.x, accumulated.y, accumulated.z, accumulated.w};
      double norm = Dot(sum, sum);
      Quat relative = Conjugate(sum) * e;
      stored = Quat{relative.x / norm, relative.y / norm, relative.z / norm, relative.w / norm};
    }
    RotationKeyRecord key;
    key.frame = frames[k];
    key.x = static_cast<float>(stored.x);
    key.y = static_cast<float>(stored.y);
    key.z = static_cast<float>(stored.z);
    key.w = static_cast<float>(stored.w);
    if (!std::isfinite(key.x) || !std::isfinite(key.y) || !std::isfinite(key.z) || !std::isfinite(key.w))
      throw ImportError{"a rotation cannot be written as a key"};
    Quaternion asRead{key.x, key.y, key.z, key.w};
    accumulated = k == 0 ? asRead : Multiply(accumulated, asRead);
    track.keys.push_back(key);
  }
  return track;
}

VectorTrackRecord PointKeys(const std::vector<int>& frames, const std::vector<Vec3>& points) {
  VectorTrackRecord track;
  for (size_t k = 0; k < frames.size(); ++k) {
    VectorKeyRecord key;
    key.frame = frames[k];
    key.value = ToFloat3(points[k]);
    CheckFinite(key.value);
    track.keys.push_back(key);
  }
  return track;
}

class Mapper {
 public:
  Mapper(const aiScene& source, const MappingOptions& options, MappedScene& out)
      : source_(source), options_(options), out_(out), nodes_(source, options.fps) {}

  void Run() {
    if (!std::isfinite(options_.creaseDegrees)) throw ImportError{"the crease angle is not a number"};
    CheckMeshes();
    Align();
    MapMeshes();
    // With frame set, the framing camera below stands in for the model's.
    if (!options_.frame && options_.max3dsCameras.empty()) MapCameras();
    if (!options_.frame && !options_.max3dsCameras.empty()) MapMax3dsCameras();
    MapLights();
    if (out_.scene.cameras.empty()) AddFramingCamera();
    if (out_.scene.lights.empty() && !out_.scene.cameras.empty()) AddShoulderLight();
    if (!out_.scene.cameras.empty()) SortForPainter(out_.scene, out_.scene.cameras[0].eye);
    out_.lastFrame = nodes_.LastFrame();
    out_.fps = nodes_.Fps();
    for (const std::string& warning : nodes_.Warnings()) out_.warnings.push_back(warning);
  }

 private:
  void CheckMeshes() {
    if (source_.mNumMeshes > 0 && !source_.mMeshes) throw ImportError{"the model's meshes are missing"};
    bool deformed = false;
    for (unsigned m = 0; m < source_.mNumMeshes; ++m) {
      const aiMesh* mesh = source_.mMeshes[m];
      std::string name = "mesh " + std::to_string(m);
      if (!mesh) throw ImportError{name + " is missing"};
      if ((mesh->mNumVertices > 0 && !mesh->mVertices) || (mesh->mNumFaces > 0 && !mesh->mFaces))
        throw ImportError{name + ": its vertices or faces are missing"};
      for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        if (!::IsFinite(ToVec3(mesh->mVertices[v])))
          throw ImportError{name + ": vertex " + std::to_string(v) + " is not a finite point"};
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices > 0 && !face.mIndices) throw ImportError{name + ": face " + std::to_string(f) + " has no corners"};
        for (unsigned i = 0; i < face.mNumIndices; ++i)
          if (face.mIndices[i] >= mesh->mNumVertices)
            throw ImportError{name + ": face " + std::to_string(f) + " names vertex " + std::to_string(face.mIndices[i]) +
                              " of " + std::to_string(mesh->mNumVertices)};
      }
      deformed = deformed || mesh->mNumBones > 0 || mesh->mNumAnimMeshes > 0;
    }
    if (deformed) out_.warnings.push_back("skinned or morphing meshes are taken in their rest pose");
  }

  // The first camera's line of sight at the start, in z-up axes.
  bool FirstSight(Vec3* sight) const {
    if (options_.frame) return false;
    if (!options_.max3dsCameras.empty()) {
      const Max3dsCamera& camera = options_.max3dsCameras[0];
      *sight = KeyValueAt(camera.targetKeys, 0, camera.target) - KeyValueAt(camera.eyeKeys, 0, camera.eye);
      return true;
    }
    for (unsigned c = 0; c < source_.mNumCameras; ++c) {
      const aiCamera* camera = source_.mCameras ? source_.mCameras[c] : nullptr;
      int node = camera ? nodes_.Find(camera->mName.C_Str()) : -1;
      if (node < 0) continue;
      *sight = YUpToZUp() * (nodes_.WorldAt(node, 0).linear * ToVec3(camera->mLookAt));
      return true;
    }
    return false;
  }

  void Align() {
    Mat3 align;
    Vec3 sight;
    if (FirstSight(&sight) && std::hypot(sight.x, sight.y) > 1e-9)
      align = AxisRotation(Vec3{0, 0, 1}, -kPi / 2 - std::atan2(sight.y, sight.x));
    align_ = align;
    // 3DS cameras are read in the file's own z-up axes; the library's world
    // is y-up.
    out_.axes = Affine{align * YUpToZUp(), Vec3{}};
  }

  Affine EngineWorld(int node, double frame) const { return out_.axes * nodes_.WorldAt(node, frame); }

  void CountKeys(size_t keys) {
    keys_ += keys;
    if (keys_ > kMaxKeys) throw ImportError{"the animation needs more than 20 million keys (a lower --fps gives fewer)"};
  }

  void MapMeshes() {
    for (int node = 0; node < nodes_.NodeCount(); ++node) {
      const aiNode* n = nodes_.Node(node);
      for (unsigned k = 0; k < n->mNumMeshes; ++k)
        MapMesh(node, *source_.mMeshes[n->mMeshes[k]], n->mNumMeshes == 1 ? Max3dsVisibility(n->mName.C_Str()) : nullptr);
    }
  }

  // The 3DS object's edge visibility for a node's only mesh, when the file
  // has it (the library keeps an object's faces in order when they share
  // one material; other cases are told by a face count that differs).
  const std::vector<std::array<bool, 3>>* Max3dsVisibility(const std::string& name) const {
    auto found = options_.max3dsEdges.find(name);
    return found == options_.max3dsEdges.end() ? nullptr : &found->second;
  }

  void MapMesh(int node, const aiMesh& mesh, const std::vector<std::array<bool, 3>>* visibility) {
    if (out_.faceCount + mesh.mNumFaces > kMaxFaces)
      throw ImportError{"the model has more than " + std::to_string(kMaxFaces) + " faces in all"};
    Affine rest = out_.axes * nodes_.RestWorld(node);
    Mat3 turn = RotationPart(rest.linear);
    Mat3 shape = Transpose(turn) * rest.linear;  // what the engine cannot apply
    bool mirrored = Determinant(shape) < 0;

    TriangleSoup soup;
    soup.positions.reserve(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      Float3 p = ToFloat3(shape * ToVec3(mesh.mVertices[v]));
      CheckFinite(p);
      soup.positions.push_back(p);
    }
    bool keepVisibility = visibility && visibility->size() == mesh.mNumFaces;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      keepVisibility = keepVisibility && face.mNumIndices == 3;
      // Polygons the library left whole are cut as fans; points and lines
      // have no face to draw.
      for (unsigned i = 2; i < face.mNumIndices; ++i) {
        std::array<unsigned, 3> t{face.mIndices[0], face.mIndices[i - 1], face.mIndices[i]};
        if (mirrored) std::swap(t[1], t[2]);
        soup.triangles.push_back(t);
      }
    }
    if (keepVisibility) {
      for (const auto& edges : *visibility)
        // Mirrored, a→c, c→b and b→a are the edges c→a, b→c and a→b.
        soup.visible.push_back(mirrored ? std::array<bool, 3>{edges[2], edges[1], edges[0]} : edges);
    }
    MeshRecord record;
    BuildMesh(soup, options_.creaseDegrees, &record);
    if (record.faces.empty()) return;

    Vec3 pivot;
    for (const Float3& v : record.vertices) pivot = pivot + Vec3{v[0], v[1], v[2]};
    pivot = pivot * (1.0 / record.vertices.size());

    auto setMatrix = [&record](const Mat3& o, Vec3 position) {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) record.matrix[4 * r + c] = static_cast<float>(o.m[r][c]);
      Float3 p = ToFloat3(position);
      CheckFinite(p);
      record.matrix[12] = p[0];
      record.matrix[13] = p[1];
      record.matrix[14] = p[2];
    };
    Mat3 startTurn = turn;
    Vec3 startPosition = rest.translation + turn * pivot;
    if (nodes_.Animated(node)) {
      std::vector<int> frames = nodes_.KeyFrames(node);
      CountKeys(2 * frames.size());
      std::vector<Mat3> turns;
      std::vector<Vec3> positions;
      for (int frame : frames) {
        Affine world = EngineWorld(node, frame);
        turns.push_back(RotationPart(world.linear));
        positions.push_back(world.translation + turns.back() * pivot);
      }
      record.position = PointKeys(frames, positions);
      record.rotation = RotationKeys(frames, turns);
      startTurn = turns[0];
      startPosition = positions[0];
    }
    setMatrix(startTurn, startPosition);
    for (const Float3& v : record.vertices) Extend(startTurn * (Vec3{v[0], v[1], v[2]} - pivot) + startPosition);
    out_.faceCount += record.faces.size();
    out_.scene.meshes.push_back(std::move(record));
  }

  void Extend(Vec3 p) {
    lo_ = Vec3{std::min(lo_.x, p.x), std::min(lo_.y, p.y), std::min(lo_.z, p.z)};
    hi_ = Vec3{std::max(hi_.x, p.x), std::max(hi_.y, p.y), std::max(hi_.z, p.z)};
  }
  bool HasBounds() const { return lo_.x <= hi_.x; }
  Vec3 Centre() const { return HasBounds() ? (lo_ + hi_) * 0.5 : Vec3{}; }
  double Radius() const {
    double r = HasBounds() ? Length(hi_ - lo_) / 2 : 1;
    return r > 0 ? r : 1;
  }
  // How far a camera's target is put along its line of sight: only its
  // direction counts, and the engine needs some length to find it.
  double TargetDistance() const { return std::max(Radius(), 1.0); }

  // Near and far planes: the source's where usable, else the model's size.
  void SetPlanes(CameraRecord& camera, double nearPlane, double farPlane) const {
    double reach = Length(Centre() - Vec3{camera.eye[0], camera.eye[1], camera.eye[2]}) + Radius();
    if (!(nearPlane > 0) || !std::isfinite(nearPlane)) nearPlane = std::max(reach, 1e-3) * 1e-3;
    if (!(farPlane > nearPlane) || !std::isfinite(farPlane)) farPlane = std::max(reach * 4, nearPlane * 1e4);
    camera.nearPlane = static_cast<float>(nearPlane);
    camera.farPlane = static_cast<float>(farPlane);
  }

  static float ClampFov(double fov) {
    constexpr double kLeast = kPi / 180, kMost = 170 * kPi / 180;
    if (!std::isfinite(fov)) fov = kFramingFov;
    return static_cast<float>(std::clamp(fov, kLeast, kMost));
  }

  // The camera's tracks from its pose at the frames (one frame: no tracks,
  // and a roll key only when it is not 0).
  void SetPoses(CameraRecord& camera, const std::vector<int>& frames, const std::vector<Vec3>& eyes,
                const std::vector<Vec3>& sights, const std::vector<Vec3>& ups, const std::vector<Vec3>* targets) {
    std::vector<Vec3> aims;
    ScalarTrackRecord roll;
    double previous = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      aims.push_back(targets ? (*targets)[k] : eyes[k] + Normalized(sights[k]) * TargetDistance());
      previous = EngineRoll(sights[k], ups[k], previous);
      if (!std::isfinite(previous)) throw ImportError{"a camera's roll is not a number"};
      roll.keys.push_back(ScalarKeyRecord{frames[k], static_cast<float>(previous)});
    }
    camera.eye = ToFloat3(eyes[0]);
    camera.target = ToFloat3(aims[0]);
    CheckFinite(camera.eye);
    CheckFinite(camera.target);
    if (frames.size() > 1) {
      CountKeys(3 * frames.size());
      camera.eyeTrack = PointKeys(frames, eyes);
      camera.targetTrack = PointKeys(frames, aims);
      camera.roll = roll;
    } else if (roll.keys[0].value != 0) {
      camera.roll = roll;
    }
  }

  void MapCameras() {
    if (source_.mNumCameras > 0 && !source_.mCameras) throw ImportError{"the model's cameras are missing"};
    for (unsigned c = 0; c < source_.mNumCameras; ++c) {
      const aiCamera* source = source_.mCameras[c];
      if (!source) throw ImportError{"a camera is missing"};
      int node = nodes_.Find(source->mName.C_Str());
      if (node < 0) {
        out_.warnings.push_back(std::string("camera \"") + source->mName.C_Str() + "\" has no node and is left out");
        continue;
      }
      std::vector<int> frames = nodes_.Animated(node) ? nodes_.KeyFrames(node) : std::vector<int>{0};
      const bool gltf = options_.cameras == CameraConvention::kGltf;
      std::vector<Vec3> eyes, sights, ups;
      for (int frame : frames) {
        Affine world = EngineWorld(node, frame);
        eyes.push_back(Apply(world, gltf ? Vec3{} : ToVec3(source->mPosition)));
        sights.push_back(world.linear * ToVec3(source->mLookAt));
        ups.push_back(world.linear * ToVec3(source->mUp));
      }
      CameraRecord camera;
      double horizontal = source->mHorizontalFOV;
      double aspect = source->mAspect;
      double fov;
      if (!(horizontal > 0)) {
        out_.warnings.push_back(std::string("camera \"") + source->mName.C_Str() +
                                "\" is orthographic; it is drawn in perspective");
        fov = kFramingFov;
      } else if (gltf) {
        fov = horizontal / (aspect > 0 ? aspect : 1);
      } else {
        fov = 2 * std::atan(std::tan(horizontal / 2) / (aspect > 0 ? aspect : kScreenAspect));
      }
      camera.fov = ClampFov(fov);
      SetPoses(camera, frames, eyes, sights, ups, nullptr);
      SetPlanes(camera, source->mClipPlaneNear, source->mClipPlaneFar);
      out_.scene.cameras.push_back(camera);
    }
  }

  void MapMax3dsCameras() {
    const double perFrame = nodes_.TicksPerFrame();
    for (const Max3dsCamera& source : options_.max3dsCameras) {
      std::vector<int> frames{0};
      if (nodes_.LastFrame() > 0) {
        std::vector<int> keyed{nodes_.LastFrame()};
        auto add = [&](int sourceFrame) {
          double frame = std::round(sourceFrame / perFrame);
          if (frame >= 0 && frame <= nodes_.LastFrame()) keyed.push_back(static_cast<int>(frame));
        };
        for (const auto& key : source.eyeKeys) add(key.frame);
        for (const auto& key : source.targetKeys) add(key.frame);
        for (const auto& key : source.rollKeys) add(key.frame);
        if (source.eyeKeys.size() > 1 || source.targetKeys.size() > 1 || source.rollKeys.size() > 1)
          NodeAnimation::Merge(frames, keyed);
      }
      std::vector<Vec3> eyes, targets, sights, ups;
      for (int frame : frames) {
        double at = frame * perFrame;
        Vec3 eye = align_ * KeyValueAt(source.eyeKeys, at, source.eye);
        Vec3 target = align_ * KeyValueAt(source.targetKeys, at, source.target);
        double roll = KeyValueAt(source.rollKeys, at, source.roll);
        Vec3 sight = target - eye;
        // 3D Studio's roll turns the camera about its line of sight from
        // the pose in which the world's z axis is up.
        Vec3 d = Normalized(sight);
        Vec3 level = Normalized(Vec3{0, 0, 1} - d * d.z);
        if (Length(level) == 0) level = Normalized(Vec3{0, 1, 0} - d * d.y);
        eyes.push_back(eye);
        targets.push_back(target);
        sights.push_back(sight);
        ups.push_back(AxisRotation(d, roll) * level);
      }
      CameraRecord camera;
      double horizontal = source.fov > 0 ? source.fov : 0;
      camera.fov = ClampFov(horizontal > 0 ? 2 * std::atan(std::tan(horizontal / 2) / kScreenAspect) : kFramingFov);
      SetPoses(camera, frames, eyes, sights, ups, &targets);
      SetPlanes(camera, source.nearPlane, source.farPlane);
      out_.scene.cameras.push_back(camera);
    }
  }

  void MapLights() {
    if (source_.mNumLights > 0 && !source_.mLights) throw ImportError{"the model's lights are missing"};
    for (unsigned l = 0; l < source_.mNumLights; ++l) {
      const aiLight* source = source_.mLights[l];
      if (!source) throw ImportError{"a light is missing"};
      int node = nodes_.Find(source->mName.C_Str());
      if (node < 0 || source->mType == aiLightSource_AMBIENT) continue;
      std::vector<int> frames = nodes_.Animated(node) ? nodes_.KeyFrames(node) : std::vector<int>{0};
      std::vector<Vec3> points;
      for (int frame : frames) {
        Affine world = EngineWorld(node, frame);
        if (source->mType == aiLightSource_DIRECTIONAL) {
          // A light from far away along its direction.
          Vec3 direction = Normalized(world.linear * ToVec3(source->mDirection));
          points.push_back(Centre() - direction * (Radius() * 100));
        } else {
          points.push_back(Apply(world, ToVec3(source->mPosition)));
        }
      }
      LightRecord light;
      light.position = ToFloat3(points[0]);
      CheckFinite(light.position);
      if (frames.size() > 1) {
        CountKeys(frames.size());
        light.track = PointKeys(frames, points);
      }
      out_.scene.lights.push_back(light);
    }
  }

  // Seen from the front, the right and above, the model's bounding sphere
  // fills the picture's height.
  void AddFramingCamera() {
    Vec3 centre = Centre();
    double distance = Radius() / std::sin(kFramingFov / 2);
    // Front is −y once a y-up model (facing +z) stands in z-up axes.
    Vec3 eye = centre + Normalized(Vec3{1, -1, 1}) * distance;
    CameraRecord camera;
    camera.fov = static_cast<float>(kFramingFov);
    camera.eye = ToFloat3(eye);
    camera.target = ToFloat3(centre);
    CheckFinite(camera.eye);
    CheckFinite(camera.target);
    SetPlanes(camera, (distance - Radius()) * 0.5, (distance + Radius()) * 2);
    out_.scene.cameras.push_back(camera);
    out_.framed = true;
  }

  // Without a light every face would be in the dark. The engine fills the
  // faces that a light meets at under 60° and shades the others the more
  // the less light they get, so one light from far away over the first
  // camera's shoulder (above it and a little to its left) gives each side
  // of a model a tone of its own.
  void AddShoulderLight() {
    const CameraRecord& camera = out_.scene.cameras[0];
    Vec3 eye{camera.eye[0], camera.eye[1], camera.eye[2]};
    Vec3 target{camera.target[0], camera.target[1], camera.target[2]};
    Vec3 sight = Normalized(target - eye);
    double roll = camera.roll.keys.empty() ? 0 : camera.roll.keys[0].value;
    Vec3 up = EngineUp(sight, roll);
    Vec3 right = Normalized(Cross(sight, up));
    Vec3 towards = Normalized(sight * -1 + up * 0.6 - right * 0.3);
    if (Length(towards) == 0) towards = Vec3{0, 0, 1};
    // The second, opposite, lights the faces turned away, which the shade
    // pass would otherwise lay dark over the whole model.
    for (double side : {1.0, -1.0}) {
      LightRecord light;
      light.position = ToFloat3(Centre() + towards * (side * Radius() * 50));
      CheckFinite(light.position);
      out_.scene.lights.push_back(light);
    }
    out_.addedLight = true;
  }

  const aiScene& source_;
  const MappingOptions& options_;
  MappedScene& out_;
  NodeAnimation nodes_;
  Mat3 align_;
  size_t keys_ = 0;
  Vec3 lo_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::infinity()};
  Vec3 hi_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity()};
};

}  // namespace

Mat3 YUpToZUp() {
  Mat3 m;
  m.m[1][1] = 0;
  m.m[1][2] = -1;
  m.m[2][1] = 1;
  m.m[2][2] = 0;
  return m;
}

bool MapScene(const aiScene& source, const MappingOptions& options, MappedScene* out, std::string* error) {
  *out = MappedScene{};
  try {
    Mapper mapper(source, options, *out);
    mapper.Run();
  } catch (const ImportError& refusal) {
    *error = refusal.message;
    *out = MappedScene{};
    return false;
  }
  return true;
}
