// Reading scene files: byte layout, what is computed at load, rejections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "SceneFixtures.h"

namespace {

// Scenes are built as plain records, turned into bytes by a SceneWriter or SceneFileBytes and read
// back through a SceneStream, which shows what was stored, what the reader derived from it, or
// that the bytes were refused. Records read on their own are judged by the stream's offset and
// failure flag, while whole scenes mostly go through ReadSceneBytes, whose false result must leave
// the scene empty. The rejection tests cut a good file short or overwrite one four-byte word in
// it. Their offsets follow from the record sizes, so a layout change has to reach the size table
// and the patch offsets together.
VectorTrackRecord VectorTrack2(int type) {
  VectorTrackRecord track;
  track.type = type;
  track.keys = {VectorKeyRecord{0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
                VectorKeyRecord{10, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}}};
  return track;
}

// Writer and reader are each held against the same literal size. Without that number, a field left
// out on both sides would still round-trip unnoticed.
struct SizeCase {
  const char* what;
  std::function<void(SceneWriter&)> write;
  std::function<void(SceneStream&)> read;
  size_t bytes;
};

TEST(SceneReader, RecordSizesMatchTheLayoutAndReadBackWhole) {
  // The sizes show how the layout is made up. An empty track is its key count alone, 4 bytes; one
  // with keys adds a word before them. Two linear keys then need 4 + 4 + 2 × 16 = 40 bytes, a
  // frame and three floats each, while a Bézier key takes 64 and gives 136. A rotation key of type
  // 1 takes 20 bytes and a scalar one 24.
  const SizeCase cases[] = {
      {"empty scene", [](SceneWriter& w) { w.WriteScene(SceneRecord{}); },
       [](SceneStream& in) { Scene s; s.Read(in); }, 16},
      {"mesh of one face, no keys", [](SceneWriter& w) { w.WriteMesh(FrontTriangle()); },
       [](SceneStream& in) { SceneMesh m; m.Read(in); }, 156},
      {"empty track", [](SceneWriter& w) { w.WriteVectorTrack(VectorTrackRecord{}); },
       [](SceneStream& in) { VectorTrack t; t.Read(in); }, 4},
      {"two Bézier keys", [](SceneWriter& w) { w.WriteVectorTrack(VectorTrack2(1)); },
       [](SceneStream& in) { VectorTrack t; t.Read(in); }, 136},
      {"two linear keys", [](SceneWriter& w) { w.WriteVectorTrack(VectorTrack2(0)); },
       [](SceneStream& in) { VectorTrack t; t.Read(in); }, 40},
      {"two rotation keys, type 1",
       [](SceneWriter& w) { w.WriteRotationTrack(RotationTrackRecord{1, {{0}, {5}}}); },
       [](SceneStream& in) { RotationTrack t; t.Read(in); }, 48},
      {"two scalar keys, type 1",
       [](SceneWriter& w) { w.WriteScalarTrack(ScalarTrackRecord{1, {{0, 1}, {5, 2}}}); },
       [](SceneStream& in) { ScalarTrack t; t.Read(in); }, 56},
      {"light without keys", [](SceneWriter& w) { w.WriteLight(LightRecord{}); },
       [](SceneStream& in) { SceneLight l; l.Read(in); }, 20},
      {"camera without keys", [](SceneWriter& w) { w.WriteCamera(CameraRecord{}); },
       [](SceneStream& in) { SceneCamera c; c.Read(in); }, 52},
  };
  for (const SizeCase& c : cases) {
    SceneWriter writer;
    c.write(writer);
    EXPECT_EQ(writer.bytes().size(), c.bytes) << c.what;
    // The stream gets exactly the bytes written, so reading too much sets the failure flag and
    // reading too little leaves the offset short of the size.
    SceneStream in(writer.bytes().data(), writer.bytes().size());
    c.read(in);
    EXPECT_FALSE(in.Failed()) << c.what;
    EXPECT_EQ(in.Offset(), c.bytes) << c.what;
  }
}

TEST(SceneReader, EmptySceneIsFourZeroCounts) {
  std::string bytes = SceneFileBytes(SceneRecord{});
  EXPECT_EQ(bytes, std::string(16, '\0'));
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(bytes, scene));
  EXPECT_EQ(scene.meshCount + scene.lightCount + scene.cameraCount + scene.splineCount, 0);
}

TEST(SceneReader, MeshWithoutKeysKeepsItsFileMatrix) {
  MeshRecord record = TriangleMesh({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {1, 0, 1});
  // Slots 12 to 14 hold the translation (5, 6, 7), and the upper 3 × 3 part is a quarter turn
  // about z, whose 1 and −1 in slots 1 and 4 would reveal a transposed copy.
  record.matrix = {0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 5, 6, 7, 1};
  record.flags = 42;
  SceneRecord s;
  s.meshes = {record};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  ASSERT_EQ(scene.meshCount, 1);
  SceneMesh& mesh = scene.meshes[0];
  EXPECT_EQ(mesh.flags, 42);
  EXPECT_FLOAT_EQ(mesh.Position().x, 5);
  EXPECT_FLOAT_EQ(mesh.Position().y, 6);
  EXPECT_FLOAT_EQ(mesh.Position().z, 7);
  // The orientation is the file matrix with its translation taken out; the position is kept apart
  // from it.
  const float* m = mesh.Orientation().m;
  EXPECT_EQ(m[12], 0);
  EXPECT_EQ(m[13], 0);
  EXPECT_EQ(m[14], 0);
  EXPECT_EQ(m[1], 1);
  EXPECT_EQ(m[4], -1);
  EXPECT_EQ(m[10], 1);
  // The current vertices start as the file's own coordinates. Passed through the matrix, vertex 1
  // would have x = 5 instead of 3.
  EXPECT_FLOAT_EQ(mesh.current[1].x, 3);
  const SceneFace& face = mesh.faces[0];
  // A face points back at its mesh inside the scene's vector, so the meshes must not be moved in
  // memory after their faces have been linked.
  EXPECT_EQ(face.mesh, &mesh);
  // The centre is the mean of the three corners, (0 + 3 + 0) / 3 = 1 in x and y. The normal below
  // is the plain cross product of two sides, 3 × 3 = 9 long, not scaled to length 1.
  EXPECT_NEAR(face.centre.x, 1, 1e-6);
  EXPECT_NEAR(face.centre.y, 1, 1e-6);
  EXPECT_EQ(face.centre.z, 0);
  EXPECT_FLOAT_EQ(face.fileNormal.z, 9);
  EXPECT_FLOAT_EQ(face.normal.z, 9);
  EXPECT_EQ(mesh.edgeFlags, (std::vector<int>{1, 0, 1}));
}

TEST(SceneReader, PositionKeysReplaceTheMatrixTranslation) {
  MeshRecord record = FrontTriangle();
  record.matrix[12] = 100;
  record.position.keys = {VectorKeyRecord{0, {1, 2, 3}}, VectorKeyRecord{10, {4, 5, 6}}};
  SceneRecord s;
  s.meshes = {record};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  // Key 0 supplies the position as soon as the file is read, without an UpdateScene call. Adding
  // it to the matrix translation would give 101.
  EXPECT_FLOAT_EQ(scene.meshes[0].Position().x, 1);
  EXPECT_FLOAT_EQ(scene.meshes[0].Position().z, 3);
}

TEST(SceneReader, PivotIsTheMeanOfTheFileVertices) {
  MeshRecord record;
  // Each axis has a single 2 among four vertices, so the mean is 2 / 4 = 0.5. The mesh has no
  // faces, so the pivot cannot come from face corners.
  record.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  SceneWriter writer;
  writer.WriteMesh(record);
  SceneStream in(writer.bytes().data(), writer.bytes().size());
  SceneMesh mesh;
  mesh.Read(in);
  EXPECT_FLOAT_EQ(mesh.positionTrack.pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(mesh.positionTrack.pivot.y, 0.5f);
  EXPECT_FLOAT_EQ(mesh.positionTrack.pivot.z, 0.5f);
}

TEST(SceneReader, RotationKeysAccumulateIntoAbsoluteOnes) {
  // (0, 0, h, h) is a quarter turn about z. Keys 1 and 2 both store one in the file, each relative
  // to the key before, so key 2 must come out as a half turn: z = h·h + h·h = 1 and w = h·h − h·h
  // = 0.
  const float h = std::sqrt(0.5f);
  for (int type : {0, 1}) {
    SceneWriter writer;
    writer.WriteRotationTrack(
        RotationTrackRecord{type, {{0, 0, 0, 0, 1}, {10, 0, 0, h, h}, {20, 0, 0, h, h}}});
    SceneStream in(writer.bytes().data(), writer.bytes().size());
    RotationTrack track;
    track.Read(in);
    ASSERT_EQ(track.keyCount, 3);
    EXPECT_FLOAT_EQ(track.keys[0].rotation.w, 1);
    EXPECT_FLOAT_EQ(track.keys[1].rotation.z, h);
    EXPECT_FLOAT_EQ(track.keys[1].rotation.w, h);
    EXPECT_NEAR(track.keys[2].rotation.z, 1, 1e-6);
    EXPECT_NEAR(track.keys[2].rotation.w, 0, 1e-6);
    EXPECT_FLOAT_EQ(track.rotation.w, 1);  // the current value is key 0
  }
}

TEST(SceneReader, KeyTimesAreFractionsOfTheLastFrame) {
  struct Case {
    std::vector<int> frames;
    std::vector<float> times;
  };
  // Each frame is divided by the track's last one: 25 / 100 = 0.25. A lone key at frame 40
  // therefore lands at 40 / 40 = 1, the end of the track and not its start.
  const Case cases[] = {
      {{0, 25, 100}, {0, 0.25f, 1}},
      {{40}, {1}},
      {{0, 0}, {0, 0}},  // a last frame of 0: every key at the start, no NaN
      {{0}, {0}},
  };
  for (const Case& c : cases) {
    ScalarTrackRecord record;
    for (int f : c.frames) record.keys.push_back({f, 1});
    SceneWriter writer;
    writer.WriteScalarTrack(record);
    SceneStream in(writer.bytes().data(), writer.bytes().size());
    ScalarTrack track;
    track.Read(in);
    ASSERT_EQ(track.keyCount, static_cast<int>(c.frames.size()));
    for (size_t k = 0; k < c.times.size(); ++k) EXPECT_EQ(track.keys[k].time, c.times[k]) << k;
  }
}

TEST(SceneReader, CameraAndLightTakeFileValuesUnlessKeyed) {
  SceneRecord s;
  CameraRecord plain = FrontCamera();
  plain.fov = 0.5f;
  CameraRecord keyed = FrontCamera();
  // The keyed camera and light also carry the plain file values, so the checks show that key 0
  // wins where a track has keys, and that the file value serves as the track's value where it has
  // none.
  keyed.eyeTrack.keys = {VectorKeyRecord{0, {7, 8, 9}}};
  keyed.targetTrack.keys = {VectorKeyRecord{0, {1, 1, 1}}};
  keyed.roll.keys = {ScalarKeyRecord{0, 0.25f}};
  s.cameras = {plain, keyed};
  LightRecord light;
  light.position = {3, 4, 5};
  LightRecord keyedLight = light;
  keyedLight.track.keys = {VectorKeyRecord{0, {-1, -2, -3}}};
  s.lights = {light, keyedLight};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  EXPECT_FLOAT_EQ(scene.cameras[0].fov, 0.5f);
  EXPECT_FLOAT_EQ(scene.cameras[0].Eye().y, -10);
  EXPECT_FLOAT_EQ(scene.cameras[0].Target().y, 0);
  EXPECT_EQ(scene.cameras[0].Roll(), 0);
  EXPECT_FLOAT_EQ(scene.cameras[1].Eye().x, 7);
  EXPECT_FLOAT_EQ(scene.cameras[1].Target().x, 1);
  EXPECT_FLOAT_EQ(scene.cameras[1].Roll(), 0.25f);
  EXPECT_FLOAT_EQ(scene.lights[0].track.value.z, 5);
  EXPECT_FLOAT_EQ(scene.lights[1].track.value.z, -3);
}

TEST(SceneReader, ValuesAfterAnOddByteBlockReadCorrectly) {
  SceneRecord s;
  SplineRecord odd;
  // A point is stored as incoming handle, point, outgoing handle, and the reader turns the handles
  // into offsets from the point: 0 − 1 = −1 coming in and 3 − 1 = 2 going out. For the second
  // spline this gives −1.5 − 1 = −2.5 and 4.25 − 3 = 1.25.
  odd.points = {SplinePointRecord{{0, 0, 0}, {1, 1, 1}, {3, 1, 1}}};
  odd.bytes = {0xAA, 0xBB, 0xCC};
  SplineRecord next;
  next.points = {SplinePointRecord{{-1.5f, 2, 2}, {1, 2, 3}, {1, 2, 4.25f}}};
  s.splines = {odd, next};
  std::string bytes = SceneFileBytes(s);
  // Copy to an odd address so that no value after the block is aligned.
  std::vector<char> buffer(bytes.size() + 1);
  std::memcpy(buffer.data() + 1, bytes.data(), bytes.size());
  SceneStream in(buffer.data() + 1, bytes.size());
  Scene scene;
  scene.Read(in);
  ASSERT_TRUE(scene.Succeeded());
  // Ending exactly at the last byte shows that the three-byte block was passed over without
  // rounding it up to a multiple of four.
  EXPECT_EQ(in.Offset(), bytes.size());
  ASSERT_EQ(scene.splineCount, 2);
  EXPECT_EQ(scene.splines[0].bytes, (std::vector<char>{'\xAA', '\xBB', '\xCC'}));
  EXPECT_FLOAT_EQ(scene.splines[0].inOffsets[0].x, -1);
  EXPECT_FLOAT_EQ(scene.splines[0].outOffsets[0].x, 2);
  const SceneSpline& second = scene.splines[1];
  EXPECT_TRUE(second.bytes.empty());
  EXPECT_FLOAT_EQ(second.points[0].z, 3);
  EXPECT_FLOAT_EQ(second.inOffsets[0].x, -2.5f);
  EXPECT_FLOAT_EQ(second.outOffsets[0].z, 1.25f);
}

// A scene using every kind of record, keys of every type included.
SceneRecord FullScene() {
  SceneRecord s;
  MeshRecord mesh = FrontTriangle({1, 1, 0});
  // This track takes the long Bézier keys and the light's track the short linear ones, so the
  // truncation test cuts through both layouts.
  mesh.position = VectorTrack2(1);
  mesh.rotation.keys = {{0, 0, 0, 0, 1}, {10, 0, 0, 0, 1}};
  s.meshes = {mesh, FrontTriangle()};
  LightRecord light;
  light.track = VectorTrack2(0);
  s.lights = {light};
  CameraRecord camera = FrontCamera();
  camera.roll = ScalarTrackRecord{1, {{0, 0}, {10, 1}}};
  s.cameras = {camera};
  SplineRecord spline;
  spline.points = {SplinePointRecord{}};
  spline.bytes = {1, 2};
  s.splines = {spline};
  return s;
}

TEST(SceneReader, EveryTruncationIsRejected) {
  const std::string full = SceneFileBytes(FullScene());
  Scene whole;
  // The uncut file has to load first; otherwise the refusals below could have a cause other than
  // the missing bytes.
  ASSERT_TRUE(ReadSceneBytes(full, whole));
  for (size_t length = 0; length < full.size(); ++length) {
    Scene scene;
    EXPECT_FALSE(ReadSceneBytes(full.substr(0, length), scene)) << length;
    // A failed read must not leave the part already read behind. A cut near the end comes after
    // whole meshes and cameras, and these have to be gone as well.
    EXPECT_EQ(scene.meshCount + scene.lightCount + scene.cameraCount + scene.splineCount, 0);
    EXPECT_TRUE(scene.meshes.empty() && scene.cameras.empty());
  }
}

TEST(SceneReader, TwoStreamsReadInterleavedKeepTheirOwnPlace) {
  // Each file holds a mesh then a light; the second file is cut inside its
  // light, which must fail that stream alone.
  SceneWriter first, second;
  MeshRecord meshA = FrontTriangle();
  meshA.vertices[0] = {4, 5, 6};
  MeshRecord meshB = FrontTriangle();
  meshB.vertices[0] = {-7, -8, -9};
  LightRecord lightA, lightB;
  lightA.position = {1, 2, 3};
  lightB.position = {10, 20, 30};
  first.WriteMesh(meshA);
  first.WriteLight(lightA);
  second.WriteMesh(meshB);
  second.WriteLight(lightB);
  // Two bytes less leave 18 of the light's 20, so its last word is incomplete while the position
  // before it is whole. That is why readLightB still holds y = 20 below although its stream has
  // failed.
  std::string cut = second.bytes().substr(0, second.bytes().size() - 2);

  SceneStream a(first.bytes().data(), first.bytes().size());
  SceneStream b(cut.data(), cut.size());
  SceneMesh readMeshA, readMeshB;
  SceneLight readLightA, readLightB;
  readMeshA.Read(a);
  readMeshB.Read(b);
  EXPECT_EQ(a.Offset(), 156u);  // a mesh of one face without keys
  EXPECT_EQ(b.Offset(), 156u);
  // The failing read comes before stream a has finished, so a failure flag or position shared
  // between streams would spoil light A.
  readLightB.Read(b);
  readLightA.Read(a);

  EXPECT_FLOAT_EQ(readMeshA.file[0].x, 4);
  EXPECT_FLOAT_EQ(readMeshA.file[0].z, 6);
  EXPECT_FLOAT_EQ(readMeshB.file[0].x, -7);
  EXPECT_FLOAT_EQ(readMeshB.file[0].z, -9);
  EXPECT_FLOAT_EQ(readLightA.position.y, 2);
  EXPECT_FLOAT_EQ(readLightB.position.y, 20);
  EXPECT_FALSE(a.Failed());
  EXPECT_EQ(a.Offset(), first.bytes().size());
  EXPECT_TRUE(b.Failed());
}

std::string Patched(std::string bytes, size_t offset, int32_t value) {
  // The value goes through the same writer as the file, which gives it the same byte order.
  // Exactly four bytes are replaced, so the length and all other offsets stay as they were.
  SceneWriter word;
  word.WriteInt(value);
  bytes.replace(offset, 4, word.bytes());
  return bytes;
}

TEST(SceneReader, BadCountsAndCornersAreRejected) {
  SceneRecord one;
  one.meshes = {FrontTriangle()};
  const std::string mesh = SceneFileBytes(one);
  // Offsets in the one-mesh scene: 4 vertex count, 8 face count, 48 first corner.
  const size_t afterMesh = 4 + 156;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The one mesh ends at 160, where the light, camera and spline counts follow at 160, 164 and
  // 168. The triangle's corners may be 0 to 2, so 3 is just past the end. The key count sits at
  // 140, behind 36 bytes of vertices, 24 of face and 68 of flags and matrix; 0x40000000 keys of 16
  // bytes would wrap to 0 in 32-bit arithmetic and seem to fit.
  const Case cases[] = {
      {"negative mesh count", Patched(mesh, 0, -1)},
      {"absurd mesh count", Patched(mesh, 0, 0x7FFFFFFF)},
      {"negative vertex count", Patched(mesh, 4, -3)},
      {"absurd face count", Patched(mesh, 8, 0x10000000)},
      {"corner past the last vertex", Patched(mesh, 48, 3)},
      {"negative corner", Patched(mesh, 48, -1)},
      {"negative light count", Patched(mesh, afterMesh, -2)},
      {"absurd camera count", Patched(mesh, afterMesh + 4, 1000000)},
      {"negative spline count", Patched(mesh, afterMesh + 8, INT32_MIN)},
      {"absurd key count", Patched(mesh, 4 + 4 + 4 + 36 + 24 + 4 + 64, 0x40000000)},
  };
  for (const Case& c : cases) {
    Scene scene;
    EXPECT_FALSE(ReadSceneBytes(c.bytes, scene)) << c.what;
    EXPECT_EQ(scene.meshCount, 0) << c.what;
    EXPECT_TRUE(scene.meshes.empty()) << c.what;
  }
  Scene good;
  EXPECT_TRUE(ReadSceneBytes(mesh + "trailing bytes are ignored", good));
  EXPECT_EQ(good.meshCount, 1);
}

TEST(SceneReader, ReleaseEmptiesEverything) {
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(FullScene()), scene));
  EXPECT_EQ(scene.meshes[0].positionTrack.keyCount, 2);
  // Releasing one mesh first makes the scene's own release meet a mesh that is already empty,
  // which it must cope with.
  scene.meshes[0].Release();
  EXPECT_EQ(scene.meshes[0].positionTrack.keyCount, 0);
  EXPECT_TRUE(scene.meshes[0].faces.empty());
  scene.Release();
  EXPECT_EQ(scene.meshCount + scene.lightCount + scene.cameraCount + scene.splineCount, 0);
  EXPECT_TRUE(scene.splines.empty());
}

}  // namespace
