// The sketch's music coupling with a real music channel: the manual clock
// plays a synthetic file without a sound device, and the strokes are probed
// in a real GL frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../music/SoundFiles.h"
#include "music/AudioDecoder.h"
#include "music/AudioLibrary.h"
#include "music/Music.h"
#include "music/MusicAnalysis.h"
#include "music/MusicEffect.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"
#include "SceneFixtures.h"

namespace {

constexpr int kDrawTime = 500;  // ms into the music
constexpr int kFftSize = 512;   // behind a 256-value spectrum

// The front camera pulled back to 1000 units with a long lens: still 12
// pixels per scene unit at the origin, but depth wobble of a few units now
// changes the perspective by well under a pixel, so a copy pushed sideways
// keeps its shape on the screen.
constexpr float kPixelsPerUnit = 12;
CameraRecord FarFrontCamera() {
  CameraRecord camera = FrontCamera();
  camera.eye = {0, -1000, 0};
  camera.nearPlane = 500;
  camera.farPlane = 1500;
  camera.fov = 2 * std::atan(1.0f / 50);  // 240 × 50 / 1000 = 12 px per unit
  return camera;
}

// One face in the plane y = 0 whose only marked edge runs up the z axis
// from z = −8 to z = 8; its stroke covers q = 0 to 0.8 of it, z = −8 to 4.8.
// The far corner lies right of the axis, so the unlit face's shade stays
// clear of both pushed copies. The translation puts the centroid back.
MeshRecord AxisStrokeMesh() {
  MeshRecord mesh = TriangleMesh({0, 0, -8}, {0, 0, 8}, {3, 0, 0}, {1, 0, 0});
  mesh.matrix[12] = 1;
  return mesh;
}

bool IsYellow(const Rgb& c) { return c.r > 200 && c.g > 170 && c.b < 90; }
bool IsOrange(const Rgb& c) { return c.r > 200 && c.g < 120 && c.b < 60; }

// The leftmost pixel of the row with the colour, or -1.
int LeftmostIn(int y, bool (*colour)(const Rgb&)) {
  for (int x = 0; x < 640; ++x)
    if (colour(ReadPixel(x, y))) return x;
  return -1;
}

struct MusicCase {
  const char* label;
  bool started;     // whether the music effect has rendered (and so started)
  double loudness;  // amplitude of a tone on bin 16, away from the probed bins
  bool leavesTheEdge;  // whether the level gives a visible wobble
};

void PrintTo(const MusicCase& c, std::ostream* out) { *out << c.label; }

// What the renderer must make of the music heard at the drawn time.
struct Coupling {
  float scale, shift, jitter;
  // The push of shift × 10 units along x, on the screen: the scale pulses
  // the whole scene about the origin, so it scales the push too.
  float Push() const { return scale * shift * 10 * kPixelsPerUnit; }
  // Largest sideways wobble of a point, plus a line's own width.
  float Wobble() const { return scale * jitter / 2 * kPixelsPerUnit + 2; }
  // Rows well inside the marked edge's stroke, z = −8 to 4.8 (screen
  // y = 240 − scale × z × 12), even when its ends wobble.
  int Top() const { return static_cast<int>(240 - scale * 4.8f * kPixelsPerUnit + Wobble()) + 2; }
  int Bottom() const { return static_cast<int>(240 + scale * 8 * kPixelsPerUnit - Wobble()) - 2; }
};

class SceneMusic : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    music.Init();
  }
  void TearDown() override {
    music.Free();
    GLTest::TearDown();
  }

  // Plays a file with bin 100 at 0.01 and bin 200 at 0.002 of the spectrum
  // (a pulse of 1.5 and a push of 1) and a tone of the given amplitude on bin
  // 16 for the level; every tone sits on a bin, so none leaks into the
  // others. Returns the coupling the renderer must use at the drawn time.
  Coupling PlayTones(double loudness, bool started) {
    Coupling c{MusicScale(0), MusicShift(0), MusicJitter(0)};
    EXPECT_TRUE(WriteSound("tones.wav", kFloatWav, 44100, 1, 2 * 44100, [&](long i, int) {
      double s = i / 44100.0;
      return BinSine(0.01, 100, kFftSize, s) + BinSine(0.002, 200, kFftSize, s) +
             BinSine(loudness, 16, kFftSize, s);
    }));
    music.AddEvent(0, 10000, 0, musicLine.data());
    EXPECT_GE(music.Load(), 1.0f);
    EXPECT_TRUE(HasMusicChannel());
    if (started) music.Render(0, music.events);
    AudioLibrary::SetManualTimeMs(kDrawTime);
    // Before the start the renderer's spectrum keeps its initial zeros.
    if (!started) return c;
    DecodedAudio audio;
    EXPECT_TRUE(DecodeAudioFile("tones.wav", kOutputRate, kOutputChannels, &audio));
    int64_t frame = FrameAtMs(audio, kDrawTime);
    std::vector<float> spectrum(256);
    MusicSpectrumAt(audio, frame, 256, spectrum.data());
    c.scale = MusicScale(spectrum[100]);
    c.shift = MusicShift(spectrum[200]);
    c.jitter = MusicJitter(MusicLevelAt(audio, frame, false));
    // The file is made for these values; the exact ones drive the expectations.
    EXPECT_NEAR(c.scale, 1.5, 0.01);
    EXPECT_NEAR(c.shift, 1.0, 0.01);
    return c;
  }

  // Draws with the state the moteur effect sets up, on a grey frame.
  void Draw(const SceneRecord& record) {
    Scene scene;
    ASSERT_TRUE(ReadSceneBytes(SceneFileBytes(record), scene));
    DrawAsMoteur(scene);
  }

  TempDir dir;
  ManualMusicClock clock;
  MusicEffect music;
  std::string musicLine = "tones.wav";
};

class SceneMusicStrokes : public SceneMusic, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(SceneMusicStrokes, CopiesArePushedApartAndWobbleAlike) {
  const MusicCase& c = GetParam();
  const Coupling music = PlayTones(c.loudness, c.started);
  EXPECT_EQ(music.jitter > 1, c.leavesTheEdge) << "jitter " << music.jitter;
  SceneRecord record;
  record.meshes = {AxisStrokeMesh()};  // unlit: only the strokes are coloured
  record.cameras = {FarFrontCamera()};
  Draw(record);

  const float push = music.Push(), wobble = music.Wobble();
  const float yellowEdge = 320 + push, orangeEdge = 320 - push;
  ASSERT_LT(music.Top() + 40, music.Bottom());
  float farthest = 0;
  for (int y = music.Top(); y <= music.Bottom(); y += 3) {
    SCOPED_TRACE("row " + std::to_string(y));
    int yellow = LeftmostIn(y, IsYellow);
    int orange = LeftmostIn(y, IsOrange);
    ASSERT_GE(yellow, 0);
    ASSERT_GE(orange, 0);
    // Passes 2 and 4 share their seed: the same wobble, only pushed apart.
    EXPECT_NEAR(yellow - orange, 2 * push, 2);
    EXPECT_NEAR(yellow, yellowEdge, wobble);
    EXPECT_NEAR(orange, orangeEdge, wobble);
    farthest = std::max(farthest, std::fabs(yellow - yellowEdge));
  }
  if (c.leavesTheEdge)
    EXPECT_GT(farthest, 4) << "the strokes stay on the edge despite the jitter";
  else
    EXPECT_LE(farthest, 2) << "the strokes wobble without jitter";
}

INSTANTIATE_TEST_SUITE_P(
    Music, SceneMusicStrokes,
    ::testing::Values(
        // The channel exists but is silent: pulse 1.25, push 0.5, no wobble.
        MusicCase{"notStarted", false, 0.25, false},
        // Heard: pulse 1.5 and push 1 from the spectrum; the level of the two
        // quiet tones gives a jitter far below a pixel.
        MusicCase{"quiet", true, 0, false},
        // A loud tone elsewhere in the spectrum raises the level to about 32,
        // a jitter of about 3 units, and leaves pulse and push alone.
        MusicCase{"loud", true, 0.25, true}),
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.label); });

// The 0.2 shade over the grey, or darker where the fan of a wobbly,
// non-convex outline covers a spot twice.
bool IsShade(const Rgb& c) { return c.r == c.g && c.g == c.b && c.r > 30 && c.r < 90; }

struct FillCase {
  const char* label;
  std::array<int, 3> edges;
  bool fillsAlike;  // whether the yellow and orange fills share their wobble
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.label; }

class SceneMusicFills : public SceneMusic, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SceneMusicFills, OrangeFillAndShadeWobbleAlike) {
  const FillCase& c = GetParam();
  const Coupling music = PlayTones(0.25, true);
  ASSERT_GT(music.jitter, 1);
  SceneRecord record;
  // Lit at 0.6: filled, and shaded at 0.2.
  record.meshes = {AxisStrokeMesh()};
  record.meshes[0].faces[0].edges = c.edges;
  record.lights = {LightRecord{{9, 6, 0}, 0, {}}};
  record.cameras = {FarFrontCamera()};
  Draw(record);

  // The lower half only, where a stroke along b→c (upper right) cannot
  // reach the left side of the fills.
  const float push = music.Push();
  float yellowApart = 0, orangeOff = 0;
  for (int y = 280; y <= music.Bottom(); y += 3) {
    SCOPED_TRACE("row " + std::to_string(y));
    int yellow = LeftmostIn(y, IsYellow);
    int orange = LeftmostIn(y, IsOrange);
    int shade = LeftmostIn(y, IsShade);
    ASSERT_GE(yellow, 0);
    ASSERT_GE(orange, 0);
    ASSERT_GE(shade, 0);
    // The shade continues the sequence after pass 4 just as the orange fill
    // does after pass 2, both reseeded alike: the same outline, pushed left.
    EXPECT_NEAR(shade - orange, push, 2);
    orangeOff = std::max(orangeOff, std::fabs(orange - (320 - push)));
    yellowApart = std::max(yellowApart, std::fabs(yellow - orange - 2 * push));
  }
  EXPECT_GT(orangeOff, 4) << "the fills do not wobble";
  // Pass 1 starts at the seed; pass 3 follows the reseeded pass 2, so it
  // starts there too only when pass 2 has no stroke to draw.
  if (c.fillsAlike)
    EXPECT_LE(yellowApart, 2);
  else
    EXPECT_GT(yellowApart, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SceneMusicFills,
    ::testing::Values(FillCase{"noStrokes", {0, 0, 0}, true}, FillCase{"strokeUpperRight", {0, 1, 0}, false}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.label); });

}  // namespace
