// q2scene's importer on real models that other tools wrote (Debian's
// assimp-testmodels): the scene files it writes are read back by the
// engine's own reader and animated by the engine, and compared with what
// the Open Asset Import Library reads from the same model.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "CaptureFiles.h"
#include "ModelImport.h"
#include "SceneInfo.h"
#include "engine/Scene.h"
#include "engine/SceneWriter.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

const std::string kModels = Q2_ASSIMP_MODELS;

MappedScene Import(const std::string& model, const MappingOptions& options = MappingOptions{}) {
  MappedScene mapped;
  std::string error;
  EXPECT_TRUE(ImportModel(kModels + "/" + model, options, &mapped, &error)) << model << ": " << error;
  return mapped;
}

int DrawnEdges(const MeshRecord& mesh) {
  int drawn = 0;
  for (const FaceRecord& face : mesh.faces) drawn += face.edges[0] + face.edges[1] + face.edges[2];
  return drawn;
}

// The scene as the engine reads it from the file's bytes.
struct EngineScene {
  explicit EngineScene(const SceneRecord& record) : bytes(SceneFileBytes(record)) {
    SceneStream in(bytes.data(), bytes.size());
    scene.Read(in);
    EXPECT_TRUE(scene.Succeeded()) << in.FailureText();
  }
  ~EngineScene() { scene.Release(); }
  std::string bytes;
  Scene scene;
};

Vec3 Of(const Vector3& v) { return Vec3{v.x, v.y, v.z}; }

// A point in the scene file's axes from the library's y-up world.
Vec3 ToScene(const MappedScene& mapped, Vec3 p) { return Apply(mapped.axes, p); }
// ... and from 3D Studio's own z-up axes (the library turns them y-up).
Vec3 Max3dsToScene(const MappedScene& mapped, Vec3 p) { return mapped.axes.linear * (Transpose(YUpToZUp()) * p); }

void ExpectNear(Vec3 actual, Vec3 expected, double tolerance, const std::string& what) {
  EXPECT_LT(Length(actual - expected), tolerance) << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z
                                                  << ") instead of (" << expected.x << ", " << expected.y << ", "
                                                  << expected.z << ")";
}

// --- A box: its twelve edges drawn, its face diagonals not ---------------

TEST(SceneImport, BoxShowsItsTwelveEdgesAndNoDiagonal) {
  for (const char* model : {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "3DS/RotatingCube.3DS", "OBJ/box.obj"}) {
    SCOPED_TRACE(model);
    MappedScene mapped = Import(model);
    ASSERT_EQ(mapped.scene.meshes.size(), 1u);
    const MeshRecord& mesh = mapped.scene.meshes[0];
    EXPECT_EQ(mesh.vertices.size(), 8u);
    ASSERT_EQ(mesh.faces.size(), 12u);
    std::set<std::pair<int, int>> drawn;
    int flags = 0;
    for (const FaceRecord& face : mesh.faces) {
      const int corners[3] = {face.a, face.b, face.c};
      double lengths[3];
      for (int e = 0; e < 3; ++e) {
        Float3 p = mesh.vertices[corners[e]], q = mesh.vertices[corners[(e + 1) % 3]];
        lengths[e] = Length(Vec3{p[0] - q[0], p[1] - q[1], p[2] - q[2]});
      }
      for (int e = 0; e < 3; ++e) {
        if (!face.edges[e]) continue;
        ++flags;
        drawn.insert(std::minmax(corners[e], corners[(e + 1) % 3]));
        // A box face's triangle: two sides and the longer diagonal.
        EXPECT_LT(lengths[e], std::max({lengths[0], lengths[1], lengths[2]}) * 0.99) << "a diagonal is drawn";
      }
    }
    EXPECT_EQ(drawn.size(), 12u);
    EXPECT_EQ(flags, 12) << "an edge is stroked twice";
    // Every vertex is a corner where three drawn edges meet.
    std::map<int, int> degree;
    for (const auto& edge : drawn) ++degree[edge.first], ++degree[edge.second];
    for (const auto& corner : degree) EXPECT_EQ(corner.second, 3);
  }
}

// The 3DS box's faces say which of their edges are visible: those are kept
// when no fold would be drawn. The glTF box has no such flags: with no fold
// steep enough, its closed surface shows no edge.
TEST(SceneImport, Max3dsEdgeVisibilityIsKept) {
  MappingOptions noFolds;
  noFolds.creaseDegrees = 180;
  EXPECT_EQ(DrawnEdges(Import("3DS/RotatingCube.3DS", noFolds).scene.meshes.at(0)), 12);
  EXPECT_EQ(DrawnEdges(Import("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", noFolds).scene.meshes.at(0)), 0);
}

// --- Animation -------------------------------------------------------------

// RotatingCube.3DS turns its box about one axis, a key every frame. At a
// key, the mesh's orientation and vertices as the engine animates them must
// be the source's: its rotation key's quaternion under the root's axes.
TEST(SceneImport, RotationFollowsTheSourcesQuaternionAtItsKeys) {
  MappedScene mapped = Import("3DS/RotatingCube.3DS");
  ASSERT_EQ(mapped.lastFrame, 181);
  Assimp::Importer importer;
  const aiScene* source = importer.ReadFile(kModels + "/3DS/RotatingCube.3DS", 0);
  ASSERT_TRUE(source && source->mNumAnimations == 1);
  const aiNodeAnim* channel = source->mAnimations[0]->mChannels[0];
  const aiNode* box = source->mRootNode->FindNode(channel->mNodeName);
  ASSERT_TRUE(box && box->mNumMeshes == 1 && channel->mNumRotationKeys == 182);
  const aiMatrix4x4& root = source->mRootNode->mTransformation;
  Mat3 rootLinear;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rootLinear.m[r][c] = root[r][c];
  const aiVector3D& at = channel->mPositionKeys[0].mValue;
  const aiMesh* mesh = source->mMeshes[box->mMeshes[0]];

  EngineScene engine(mapped.scene);
  Mat3 previous;
  for (int frame : {40, 41, 130}) {
    SCOPED_TRACE(frame);
    const aiQuaternion& q = channel->mRotationKeys[frame].mValue;
    ASSERT_DOUBLE_EQ(channel->mRotationKeys[frame].mTime, frame);
    Mat3 expected = mapped.axes.linear * rootLinear * RotationFromQuat(Quat{q.x, q.y, q.z, q.w});
    engine.scene.UpdateScene(static_cast<float>(frame) / 181);
    const SceneMesh& drawn = engine.scene.meshes[0];
    Mat3 orientation;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) orientation.m[r][c] = drawn.rotationTrack.matrix.m[4 * r + c];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(orientation.m[r][c], expected.m[r][c], 1e-4) << r << "," << c;
    // The corners where the source puts them at this key.
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      Vec3 local{mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z};
      Vec3 world = ToScene(mapped, Vec3{} + rootLinear * (RotationFromQuat(Quat{q.x, q.y, q.z, q.w}) * local +
                                                          Vec3{at.x, at.y, at.z}));
      double nearest = 1e30;
      for (const Vector3& p : drawn.current) nearest = std::min(nearest, Length(Of(p) - world));
      EXPECT_LT(nearest, 1e-3) << "corner " << v;
    }
    // Two frames apart the box has turned by the source's relative rotation.
    if (frame == 41) {
      Mat3 turned = orientation * Transpose(previous);
      double angle = std::acos(std::clamp((turned.m[0][0] + turned.m[1][1] + turned.m[2][2] - 1) / 2, -1.0, 1.0));
      const aiQuaternion& p = channel->mRotationKeys[40].mValue;
      double sourceAngle = 2 * std::acos(std::min(1.0, std::fabs(double(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w))));
      EXPECT_GT(angle, 0.01);
      EXPECT_NEAR(angle, sourceAngle, 1e-4);
    }
    previous = orientation;
  }
}

// --- Cameras ---------------------------------------------------------------

struct CameraCase {
  const char* model;
  int frame;
  Vec3 eye, target;  // 3D Studio's z-up axes, as the file's keys hold them
  double rollDegrees;
};

// The keys as the files hold them (the camera's and its target's position
// tracks and the roll track of the keyframer).
const CameraCase kCameraCases[] = {
    {"3DS/CameraRollAnim.3ds", 0, {-153.0771, 3.272005, 22.777624}, {-37.227905, -0.220475, 22.777624}, -0.0532355},
    {"3DS/CameraRollAnim.3ds", 120, {-153.0771, 3.272005, 22.777624}, {-37.227905, -0.220475, 22.777624}, -77.305443},
    {"3DS/TargetCameraAnim.3ds", 30, {-65.867706, 16.121307, 85.418137}, {14.429214, 28.215896, 0}, 0},
    {"3DS/TargetCameraAnim.3ds", 60, {-65.867706, 16.121307, 85.418137}, {100.410049, 28.215896, 0}, 0},
    {"3DS/TargetCameraAnim.3ds", 90, {-65.867706, 16.121307, -90.268173}, {100.410049, 28.215896, 0}, 0},
};

TEST(SceneImport, CameraEyeTargetAndRollMatchTheSourcesKeys) {
  for (const CameraCase& c : kCameraCases) {
    SCOPED_TRACE(std::string(c.model) + " frame " + std::to_string(c.frame));
    MappedScene mapped = Import(c.model);
    ASSERT_EQ(mapped.scene.cameras.size(), 1u);
    ASSERT_GT(mapped.lastFrame, 0);
    EngineScene engine(mapped.scene);
    engine.scene.UpdateScene(static_cast<float>(c.frame) / mapped.lastFrame);
    SceneCamera& camera = engine.scene.cameras[0];
    Vec3 eye = Max3dsToScene(mapped, c.eye), target = Max3dsToScene(mapped, c.target);
    ExpectNear(Of(camera.Eye()), eye, 1e-3, "eye");
    // The target may lie anywhere along the line of sight.
    ExpectNear(Normalized(Of(camera.Target()) - Of(camera.Eye())), Normalized(target - eye), 1e-5, "line of sight");
    // 3D Studio's roll turns the up direction about the line of sight,
    // starting from the one in which z is up.
    Vec3 sight = Normalized(target - eye);
    Vec3 level = Normalized(Vec3{0, 0, 1} - sight * sight.z);
    Vec3 up = AxisRotation(sight, c.rollDegrees * kPi / 180) * level;
    ExpectNear(EngineUp(Of(camera.Target()) - Of(camera.Eye()), camera.Roll()), up, 1e-4, "up");
  }
}

// The first camera looks along the scene's forward axis, where the engine's
// roll is a turn about the line of sight: the roll track is the file's.
TEST(SceneImport, RollTrackOfALevelCameraIsTheFilesRollTrack) {
  MappedScene mapped = Import("3DS/CameraRollAnim.3ds");
  const ScalarTrackRecord& roll = mapped.scene.cameras[0].roll;
  ASSERT_EQ(roll.keys.size(), 2u);
  EXPECT_EQ(roll.keys[1].frame, 120);
  EXPECT_NEAR(roll.keys[0].value, -0.0532355 * kPi / 180, 1e-5);
  EXPECT_NEAR(roll.keys[1].value, -77.305443 * kPi / 180, 1e-5);
}

TEST(SceneImport, GltfCameraKeepsItsPoseAndVerticalAngle) {
  MappedScene mapped = Import("glTF2/cameras/Cameras.gltf");
  ASSERT_EQ(mapped.scene.cameras.size(), 2u);
  const CameraRecord& camera = mapped.scene.cameras[0];
  // Its node stands at (0.5, 0.5, 3) and looks down −z with y up.
  ExpectNear(Vec3{camera.eye[0], camera.eye[1], camera.eye[2]}, ToScene(mapped, Vec3{0.5, 0.5, 3}), 1e-5, "eye");
  Vec3 sight = Vec3{camera.target[0], camera.target[1], camera.target[2]} - Vec3{camera.eye[0], camera.eye[1], camera.eye[2]};
  ExpectNear(Normalized(sight), mapped.axes.linear * Vec3{0, 0, -1}, 1e-5, "line of sight");
  double roll = camera.roll.keys.empty() ? 0 : camera.roll.keys[0].value;
  ExpectNear(EngineUp(sight, roll), mapped.axes.linear * Vec3{0, 1, 0}, 1e-5, "up");
  EXPECT_NEAR(camera.fov, 0.7, 1e-6);
  EXPECT_FLOAT_EQ(camera.nearPlane, 0.01f);
  EXPECT_FLOAT_EQ(camera.farPlane, 100.0f);
}

// --- A model without a camera is framed ------------------------------------

TEST(SceneImport, ModelWithoutCameraIsFramedAndDrawn) {
  TempDir dir;
  MappedScene mapped = Import("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
  ASSERT_TRUE(mapped.framed);
  // The moteur effect clears no colour: a grey ground beneath it.
  dir.Write("data/script.txt", "@color 0 0 4000 0.4 0.4 0.4 1\n@moteur 1 0 4000 box.scn\n");
  ASSERT_TRUE(WriteSceneFile("data/box.scn", mapped.scene));
  int status = -1;
  CommandOutput(std::string(build_paths::kQ2capture) + " --frame 1000 frame.png 2>&1", &status);
  ASSERT_EQ(status, 0);
  PngPicture frame;
  ASSERT_TRUE(ReadPng("frame.png", &frame));
  // The ground, fading in from black, is one grey in the whole frame.
  const Rgb ground = frame.At(0, 0);
  ASSERT_TRUE(ground.r == ground.g && ground.g == ground.b && ground.r > 10);
  int marked = 0, left = frame.width, right = 0, top = frame.height, bottom = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      Rgb p = frame.At(x, y);
      if (std::abs(p.r - ground.r) <= 2 && std::abs(p.g - ground.g) <= 2 && std::abs(p.b - ground.b) <= 2) continue;
      ++marked;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  // The box stands in the middle and fills a good part of the height.
  EXPECT_GT(marked, frame.width * frame.height / 10);
  EXPECT_GT(bottom - top, frame.height / 2);
  EXPECT_LT(std::abs((left + right) / 2 - frame.width / 2), frame.width / 10);
  EXPECT_LT(std::abs((top + bottom) / 2 - frame.height / 2), frame.height / 10);
}

// --- Hostile models ----------------------------------------------------------

std::string FileBytes(const std::string& path) { return ReadFile(path); }

struct HostileCase {
  const char* what;
  std::string bytes;
  const char* hint;
};

// A glTF file whose only buffer is 36 bytes: three points and three indices.
std::string SmallGltf(const std::string& accessorCount, const std::string& index) {
  std::string buffer;
  auto put = [&buffer](const void* p, size_t n) { buffer.append(static_cast<const char*>(p), n); };
  const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  put(points, sizeof points);
  const uint32_t indices[3] = {0, 1, static_cast<uint32_t>(std::stoul(index))};
  put(indices, sizeof indices);
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64;
  for (size_t i = 0; i < buffer.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(buffer[i]) << 16;
    if (i + 1 < buffer.size()) n |= static_cast<unsigned char>(buffer[i + 1]) << 8;
    if (i + 2 < buffer.size()) n |= static_cast<unsigned char>(buffer[i + 2]);
    base64 += kDigits[n >> 18 & 63];
    base64 += kDigits[n >> 12 & 63];
    base64 += i + 1 < buffer.size() ? kDigits[n >> 6 & 63] : '=';
    base64 += i + 2 < buffer.size() ? kDigits[n & 63] : '=';
  }
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
    "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
    "buffers":[{"byteLength":48,"uri":"data:application/octet-stream;base64,)" + base64 + R"("}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":)" + accessorCount + R"(,"type":"VEC3",
                  "min":[0,0,0],"max":[1,1,0]},
                 {"bufferView":1,"componentType":5125,"count":3,"type":"SCALAR"}]})";
}

TEST(SceneImport, HostileModelsAreRefusedWithAReason) {
  std::string box = FileBytes(kModels + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
  std::string cube = FileBytes(kModels + "/3DS/RotatingCube.3DS");
  ASSERT_FALSE(box.empty());
  ASSERT_FALSE(cube.empty());
  // The well-formed small file imports: the cases below fail for their fault.
  MappedScene mapped;
  std::string error;
  ASSERT_TRUE(ImportModelFromMemory(SmallGltf("3", "2").data(), SmallGltf("3", "2").size(), "gltf", MappingOptions{},
                                    &mapped, &error))
      << error;
  const HostileCase cases[] = {
      {"glb cut in half", box.substr(0, box.size() / 2), "glb"},
      {"glb cut after its header", box.substr(0, 20), "glb"},
      {"3ds cut short", cube.substr(0, cube.size() / 3), "3ds"},
      {"index out of range", SmallGltf("3", "7"), "gltf"},
      {"huge vertex count", SmallGltf("4000000000", "2"), "gltf"},
      {"count beyond its buffer", SmallGltf("1000", "2"), "gltf"},
      {"NaN coordinates", FileBytes(kModels + "/glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"), "glb"},
      {"a node that contains itself", FileBytes(kModels + "/glTF2/RecursiveNodes/RecursiveNodes.gltf"), "gltf"},
      {"nothing", "", "glb"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    error.clear();
    EXPECT_FALSE(ImportModelFromMemory(c.bytes.data(), c.bytes.size(), c.hint, MappingOptions{}, &mapped, &error));
    EXPECT_FALSE(error.empty());
  }
}

// The mapping's own checks, on scenes that the library would not hand over.
TEST(SceneImport, MalformedParsedScenesAreRefused) {
  enum Fault { kNone, kCornerOutside, kNotANumber, kMissingMesh, kInfiniteTransform };
  for (Fault fault : {kNone, kCornerOutside, kNotANumber, kMissingMesh, kInfiniteTransform}) {
    SCOPED_TRACE(fault);
    aiScene scene;
    scene.mRootNode = new aiNode("root");
    scene.mRootNode->mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{fault == kMissingMesh ? 3u : 0u};
    if (fault == kInfiniteTransform) scene.mRootNode->mTransformation.a4 = INFINITY;
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh*[1]{new aiMesh};
    aiMesh& mesh = *scene.mMeshes[0];
    mesh.mNumVertices = 3;
    mesh.mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, fault == kNotANumber ? NAN : 1.0f, 0}};
    mesh.mNumFaces = 1;
    mesh.mFaces = new aiFace[1];
    mesh.mFaces[0].mNumIndices = 3;
    mesh.mFaces[0].mIndices = new unsigned[3]{0, 1, fault == kCornerOutside ? 3u : 2u};
    MappedScene mapped;
    std::string error;
    bool accepted = MapScene(scene, MappingOptions{}, &mapped, &error);
    EXPECT_EQ(accepted, fault == kNone) << error;
    if (fault == kNone) {
      EXPECT_EQ(mapped.faceCount, 1u);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// --- q2scene info ------------------------------------------------------------

TEST(SceneImport, InfoDescribesAnImportAndNamesABrokenFilesByte) {
  MappedScene mapped = Import("3DS/TargetCameraAnim.3ds");
  std::string bytes = SceneFileBytes(mapped.scene);
  std::string description, failure;
  ASSERT_TRUE(DescribeScene(bytes.data(), bytes.size(), &description, &failure)) << failure;
  EXPECT_NE(description.find("1 mesh, 12 faces, 2 lights, 1 camera, 0 splines"), std::string::npos) << description;
  EXPECT_NE(description.find("camera 0 eye: 4 keys, frames 0 to 90"), std::string::npos) << description;
  EXPECT_NE(description.find("bounds: ("), std::string::npos) << description;

  // One mesh of three vertices whose face names vertex 7: the face starts
  // after the counts (12 bytes) and the vertices (36).
  SceneRecord broken;
  broken.meshes.resize(1);
  broken.meshes[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  broken.meshes[0].faces.push_back(FaceRecord{0, 1, 7});
  bytes = SceneFileBytes(broken);
  ASSERT_FALSE(DescribeScene(bytes.data(), bytes.size(), &description, &failure));
  EXPECT_EQ(failure, "mesh 0 at byte 48: a face corner outside the mesh's vertices");
  // Cut short: the mesh's face count is more than the bytes left can hold.
  std::string whole = SceneFileBytes(mapped.scene);
  bytes = whole.substr(0, 400);
  ASSERT_FALSE(DescribeScene(bytes.data(), bytes.size(), &description, &failure));
  EXPECT_EQ(failure, "mesh 0 at byte 8: a count larger than the rest of the file can hold");
  // Cut inside the last value, the spline count.
  bytes = whole.substr(0, whole.size() - 2);
  ASSERT_FALSE(DescribeScene(bytes.data(), bytes.size(), &description, &failure));
  EXPECT_EQ(failure, "scene at byte " + std::to_string(whole.size() - 4) + ": the file ends before this value");

  TempDir dir;
  dir.Write("broken.scn", SceneFileBytes(broken));
  int status = 0;
  std::string output = CommandOutput(std::string(build_paths::kQ2scene) + " info broken.scn", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(output, "broken.scn: error: mesh 0 at byte 48: a face corner outside the mesh's vertices\n");
}

}  // namespace
