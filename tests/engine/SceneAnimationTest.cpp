// Animating scenes: interval search, interpolation, mesh motion, lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SceneFixtures.h"

namespace {

// Fills a track the way a file does, by writing the record to bytes and reading them back. The
// writer must outlive the stream, which is given a pointer to its bytes. A failed ASSERT here
// leaves only this helper, and the calling test goes on.
template <class Track, class Write>
void ReadTrack(Track& track, Write write) {
  SceneWriter writer;
  write(writer);
  SceneStream in(writer.bytes().data(), writer.bytes().size());
  track.Read(in);
  ASSERT_FALSE(in.Failed());
}

// Kind 0 makes the track linear; each key is a frame and a value.
ScalarTrack Scalar(std::vector<ScalarKeyRecord> keys) {
  ScalarTrack track;
  ReadTrack(track, [&](SceneWriter& w) { w.WriteScalarTrack(ScalarTrackRecord{0, keys}); });
  return track;
}

// The phase is a share of the last key's frame: 0.25 of 100 is frame 25, which gives 2.5. The
// vector's ends differ in sign and size, so mixed-up components would show.
TEST(SceneAnimation, LinearKeys) {
  const std::pair<float, float> cases[] = {{0.25f, 2.5f}, {0, 0}, {1, 10}, {0.5f, 5}};
  for (auto [phase, value] : cases) {
    ScalarTrack scalar = Scalar({{0, 0}, {100, 10}});
    scalar.Evaluate(phase);
    EXPECT_FLOAT_EQ(scalar.value, value) << phase;
    VectorTrack vector;
    ReadTrack(vector, [](SceneWriter& w) {
      w.WriteVectorTrack(VectorTrackRecord{0, {{0, {0, 0, 0}}, {100, {10, -10, 20}}}});
    });
    vector.Evaluate(phase);
    EXPECT_FLOAT_EQ(vector.value.x, value) << phase;
    EXPECT_FLOAT_EQ(vector.value.y, -value) << phase;
    EXPECT_FLOAT_EQ(vector.value.z, 2 * value) << phase;
  }
}

// The inner control points are each key's value plus its tangent times a third of the span. An
// out-tangent of 3 puts the first at 0 + 3 · 10 = 30; at 0.5 its weight is 3 · 0.5 · 0.25 = 0.375,
// so it adds 11.25 to the midpoint 4. With zero tangents, phase 0.25 gives 1.25 where a straight
// line would give 2.
TEST(SceneAnimation, BezierKeys) {
  struct Case {
    float outTangent, inTangent, phase, expected;
  };
  // Keys 0 at frame 0 and 8 at frame 30: the span's third is 10 frames.
  const Case cases[] = {
      {0, 0, 0.5f, 4},                          // zero tangents: the midpoint
      {0, 0, 0.25f, 8 * (3 * 0.0625f - 2 * 0.015625f)},  // eased start
      {0, 0, 1, 8},
      {3, 0, 0.5f, 4 + 3 * 0.25f * 0.5f * 10 * 3},   // out-tangent pulls forward
      {0, 3, 0.5f, 4 + 3 * 0.5f * 0.25f * 10 * 3},   // in-tangent added, not subtracted
  };
  for (const Case& c : cases) {
    VectorTrack track;
    ReadTrack(track, [&](SceneWriter& w) {
      // The tangents are stored in before out. Only a's out-tangent and b's in-tangent shape the
      // span between them.
      VectorKeyRecord a{0, {0, 0, 0}, {0, 0, 0}, {c.outTangent, 0, 0}};
      VectorKeyRecord b{30, {8, 0, 0}, {c.inTangent, 0, 0}, {0, 0, 0}};
      w.WriteVectorTrack(VectorTrackRecord{1, {a, b}});
    });
    track.Evaluate(c.phase);
    EXPECT_NEAR(track.value.x, c.expected, 1e-4) << c.outTangent << " " << c.inTangent << " "
                                                 << c.phase;
  }
}

// A single key gives its value at any phase, whatever its frame. A track without keys leaves its
// value as it was, so a value set beforehand survives Evaluate.
TEST(SceneAnimation, SingleAndMissingKeys) {
  ScalarTrack one = Scalar({{40, 7}});
  one.Evaluate(0.3f);
  EXPECT_EQ(one.value, 7);
  VectorTrack none;
  none.value = Vector3{1, 2, 3};
  ReadTrack(none, [](SceneWriter& w) { w.WriteVectorTrack(VectorTrackRecord{}); });
  none.Evaluate(0.5f);
  EXPECT_EQ(none.value.y, 2);
}

// The track remembers its interval in currentKey between calls, so the steps must run in this
// order on one track. Going from 0.95 to 0.02 makes the search go back from interval 1 to interval
// 0, as happens when a phase starts over.
TEST(SceneAnimation, SearchWrapsFromNearOneToNearZero) {
  ScalarTrack track = Scalar({{0, 0}, {50, 10}, {100, 30}});
  const std::pair<float, int> steps[] = {{0.9f, 1}, {0.95f, 1}, {0.02f, 0}, {0.6f, 1}};
  for (auto [phase, key] : steps) {
    track.Evaluate(phase);
    EXPECT_EQ(track.currentKey, key) << phase;
  }
  track.Evaluate(0.02f);
  // Phase 0.02 is frame 2 of the interval from 0 to 50, so the value is 10 · 2/50 = 0.4.
  EXPECT_FLOAT_EQ(track.value, 0.4f);
}

// Time is measured against the last key in the list, even when an earlier key has a higher frame.
// With frames 0, 100, 50, phase 0.25 is frame 12.5, an eighth of the way from 1 to 2, so 1.125.
// With 20, 100, 60, phase 1.7 is frame 102, past every pair, and the last key's value is used;
// clamping the phase to 1 first would give 1.5 instead.
TEST(SceneAnimation, DegenerateTracksStillFindAValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<ScalarKeyRecord> keys;
    float phase;
    float expected;
  };
  const Case cases[] = {
      {"first key after frame 0, phase before it", {{50, 1}, {100, 2}}, 0.2f, 1},
      {"first key after frame 0, phase inside", {{50, 1}, {100, 2}}, 0.75f, 1.5f},
      {"last frame 0, at the start", {{0, 1}, {0, 2}}, 0, 1},
      {"last frame 0, later", {{0, 1}, {0, 2}}, 0.5f, 2},
      {"frames out of order", {{0, 1}, {100, 2}, {50, 3}}, 0.25f, 1.125f},
      {"frames out of order, beyond every pair", {{20, 1}, {100, 2}, {60, 3}}, 1.7f, 3},
      {"phase not a number", {{0, 1}, {100, 2}}, nan, 1},
      {"phase above 1", {{0, 1}, {100, 2}}, 2, 2},
      {"phase below 0", {{0, 1}, {100, 2}}, -1, 1},
      {"equal times", {{0, 1}, {0, 2}, {10, 3}}, 0, 1},
  };
  for (const Case& c : cases) {
    // A new track for each case, so no interval remembered from the case before steers the search.
    ScalarTrack track = Scalar(c.keys);
    track.Evaluate(c.phase);
    EXPECT_FLOAT_EQ(track.value, c.expected) << c.what;
  }
}

// Equal keys have no angle between them, so the usual division by its sine must be avoided. In the
// last case the dot product is -h, an angle of 135°; half of it is 67.5°, whose sine and cosine
// are 0.9239 and 0.3827. Turning to the shorter arc would go only 22.5°.
TEST(SceneAnimation, SlerpCases) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Quaternion a, b;
    float u;
    Quaternion expected;
  };
  const Case cases[] = {
      {"identity to half turn", {0, 0, 0, 1}, {0, 0, 1, 0}, 0.5f, {0, 0, h, h}},
      {"equal keys", {0, 0, h, h}, {0, 0, h, h}, 0.3f, {0, 0, h, h}},
      // |c| a hair above 1: clamped before arccos, no NaN.
      {"nearly equal, c above 1", {0, 0, 0, 1.00001f}, {0, 0, 0, 1.00001f}, 0.5f, {0, 0, 0, 1.00001f}},
      {"no flip to the shorter arc", {0, 0, 0, 1}, {0, 0, -h, -h}, 0.5f, {0, 0, -0.9238795f, 0.3826834f}},
  };
  for (const Case& c : cases) {
    Quaternion r = Slerp(c.a, c.b, c.u);
    EXPECT_NEAR(r.x, c.expected.x, 1e-5) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5) << c.what;
    EXPECT_NEAR(r.z, c.expected.z, 1e-5) << c.what;
    EXPECT_NEAR(r.w, c.expected.w, 1e-5) << c.what;
  }
}

TEST(SceneAnimation, RotationTrackTurnsByTheConjugate) {
  const float h = std::sqrt(0.5f);
  MeshRecord record;
  // The two vertices are opposite each other, so their centroid is the origin and the turn needs
  // no pivot shift.
  record.vertices = {{1, 0, 0}, {-1, 0, 0}};
  // Elements 12 to 14 of the matrix are the translation, which places a mesh that has no position
  // keys.
  record.matrix[12] = 10;  // discarded by nothing: no position keys
  // Identity, then a half turn about z relative to it: a quarter turn at 0.5.
  record.rotation.keys = {{0, 0, 0, 0, 1}, {100, 0, 0, 1, 0}};
  SceneWriter writer;
  writer.WriteMesh(record);
  SceneStream in(writer.bytes().data(), writer.bytes().size());
  SceneMesh mesh;
  mesh.Read(in);
  mesh.AnimateMesh(0.5f);
  EXPECT_NEAR(mesh.rotationTrack.rotation.z, h, 1e-6);
  EXPECT_NEAR(mesh.rotationTrack.rotation.w, h, 1e-6);
  // O·(1, 0, 0) is the quarter turn backwards: (0, −1, 0), then moved by 10 in x.
  EXPECT_NEAR(mesh.current[0].x, 10, 1e-5);
  EXPECT_NEAR(mesh.current[0].y, -1, 1e-5);
  EXPECT_NEAR(mesh.current[1].y, 1, 1e-5);
  EXPECT_EQ(mesh.Orientation().m[15], 1);
}

// The pivot is the mean of the corners, (0 + 3 + 0)/3 = 1 in x and y. It is taken off before the
// translation is added, so the matrix says where the centroid goes, not where the file's origin
// goes.
TEST(SceneAnimation, MeshWithoutKeysMovesAboutItsPivot) {
  MeshRecord record = TriangleMesh({0, 0, 0}, {3, 0, 0}, {0, 3, 0});
  record.matrix[12] = 5, record.matrix[13] = 6, record.matrix[14] = 7;
  SceneRecord s;
  s.meshes = {record};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  scene.UpdateScene(0.4f);
  const SceneMesh& mesh = scene.meshes[0];
  // pivot (1, 1, 0): current = file − pivot + (5, 6, 7)
  EXPECT_FLOAT_EQ(mesh.current[1].x, 3 - 1 + 5);
  EXPECT_FLOAT_EQ(mesh.current[1].y, 0 - 1 + 6);
  EXPECT_FLOAT_EQ(mesh.current[1].z, 7);
  EXPECT_FLOAT_EQ(mesh.faces[0].normal.z, 1);  // normalised
}

// Each light adds the cosine between the normal and the direction to it, and one behind the face
// adds nothing. Distance does not count and the sum is not capped, so lights at 10 and 3 units
// give 2. For (8, -6) the distance is 10 and the cosine 6/10. The lights share the centre's z so
// that these numbers come out exact.
TEST(SceneAnimation, FaceLighting) {
  struct Case {
    const char* what;
    std::vector<Float3> lights;
    float intensity;
  };
  // The front triangle's centre is (0, 0, −1/3), its normal −y.
  const Case cases[] = {
      {"light in front along the normal", {{0, -10, -1.0f / 3}}, 1},
      {"light behind", {{0, 10, -1.0f / 3}}, 0},
      {"light edge-on", {{10, 0, -1.0f / 3}}, 0},
      {"two lights in front", {{0, -10, -1.0f / 3}, {0, -3, -1.0f / 3}}, 2},
      {"at 0.6", {{8, -6, -1.0f / 3}}, 0.6f},
      {"no light", {}, 0},
  };
  for (const Case& c : cases) {
    SceneRecord s;
    s.meshes = {FrontTriangle()};
    for (const Float3& p : c.lights) s.lights.push_back(LightRecord{p, 0, {}});
    Scene scene;
    ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
    scene.UpdateScene(0);
    // Without the reset a second update would add to the first, and the single light in front
    // would give 2 instead of 1.
    scene.UpdateScene(0.5f);  // intensities start again each frame
    EXPECT_NEAR(scene.meshes[0].faces[0].intensity, c.intensity, 1e-5) << c.what;
  }
}

// A normal as short as 0.001 is replaced by (1, 1, 1) rather than scaled up. Without lights it
// stays at that length; with a light it is brought to unit length, 1/√3 in each component.
TEST(SceneAnimation, ShortNormalBecomesOnesThenUnit) {
  MeshRecord record = FrontTriangle();
  record.faces[0].normal = {0.001f, 0, 0};
  SceneRecord s;
  s.meshes = {record};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  scene.UpdateScene(0);
  EXPECT_EQ(scene.meshes[0].faces[0].normal.x, 1);
  EXPECT_EQ(scene.meshes[0].faces[0].normal.y, 1);

  // The lit scene is read afresh from the same record, so it too starts with the short normal and
  // not with the one already replaced.
  s.lights = {LightRecord{{0, -10, 0}, 0, {}}};
  Scene lit;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), lit));
  lit.UpdateScene(0);
  const float third = 1 / std::sqrt(3.0f);
  EXPECT_NEAR(lit.meshes[0].faces[0].normal.x, third, 1e-6);
  EXPECT_NEAR(lit.meshes[0].faces[0].normal.z, third, 1e-6);
}

// At phase 0.25 each value is a quarter of the way between its keys: the eye's y goes from -10 to
// -12.5, the target's x to 1, the light's z to 2. The tracks take the place of the fixed eye and
// target in the record.
TEST(SceneAnimation, CamerasAndLightsFollowTheirTracks) {
  SceneRecord s;
  CameraRecord camera = FrontCamera();
  camera.eyeTrack.keys = {{0, {0, -10, 0}}, {100, {0, -20, 0}}};
  camera.targetTrack.keys = {{0, {0, 0, 0}}, {100, {4, 0, 0}}};
  camera.roll.keys = {{0, 0}, {100, 1}};
  s.cameras = {camera};
  LightRecord light;
  light.track.keys = {{0, {0, 0, 0}}, {100, {0, 0, 8}}};
  s.lights = {light};
  Scene scene;
  ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(s), scene));
  scene.UpdateScene(0.25f);
  EXPECT_FLOAT_EQ(scene.cameras[0].Eye().y, -12.5f);
  EXPECT_FLOAT_EQ(scene.cameras[0].Target().x, 1);
  EXPECT_FLOAT_EQ(scene.cameras[0].Roll(), 0.25f);
  EXPECT_FLOAT_EQ(scene.lights[0].position.z, 2);
}

}  // namespace
