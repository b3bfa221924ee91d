// The moteur effect: phase, loading one scene per call, playback, rejections.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "SceneFixtures.h"
#include "support/TempDir.h"
#include "core/Script.h"
#include "engine/MoteurEffect.h"

namespace {

// The third argument is a length, not an end time. For start 100 and length 200 one pass takes
// 100, so 150 gives 0.5. Time 200 still belongs to the first pass and gives 1, not 0; the second
// pass shows from 201 with 0.01.
TEST(MoteurPhase, RunsTwiceOverTheEvent) {
  const std::pair<int, float> cases[] = {{100, 0},     {150, 0.5f},   {200, 1},
                                         {201, 0.01f}, {299, 0.99f},  {250, 0.5f}};
  for (auto [t, phase] : cases) EXPECT_NEAR(MoteurPhase(t, 100, 200), phase, 1e-5) << t;
  // Times outside the event still give a phase in [0, 1] at once.
  EXPECT_NEAR(MoteurPhase(1000, 0, 3), 2.0f / 3, 1e-3);
  // Near the top of the int range only the bounds are checked, as a float can't hold the exact
  // phase of so large a time.
  float far = MoteurPhase(2000000000, 0, 3);
  EXPECT_TRUE(far >= 0 && far <= 1) << far;
  // Before the start the phase is held at 0, and a zero length gives 0 instead of a division by
  // zero.
  EXPECT_EQ(MoteurPhase(50, 100, 200), 0);
  EXPECT_EQ(MoteurPhase(150, 100, 0), 0);
}

// The scene a lit front triangle seen by the front camera.
std::string LitTriangleScene() {
  SceneRecord s;
  s.meshes = {FrontTriangle({1, 1, 1})};
  s.lights = {LightRecord{{0, -10, 0}, 0, {}}};
  s.cameras = {FrontCamera()};
  return SceneFileBytes(s);
}

// Runs the effect inside a GL test window: the window comes first in SetUp and goes last in
// TearDown, with the effect's life in between. Some tests call Free themselves, so Free must stand
// being called twice.
class MoteurTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    moteur.Init();
  }
  void TearDown() override {
    moteur.Free();
    GLTest::TearDown();
  }
  // Adds an event whose parameters are the given text.
  MoteurEvent* Add(int start, int end, const char* params) {
    texts.emplace_back(params, params + std::strlen(params) + 1);
    // AddEvent takes a duration, hence end - start.
    moteur.AddEvent(start, end - start, 0, params ? texts.back().data() : nullptr);
    // The new event is taken to be the tail of the list, which holds as long as AddEvent appends.
    EffectEvent* e = moteur.events;
    while (e->next) e = e->next;
    return static_cast<MoteurEvent*>(e);
  }
  void ClearFrame() {
    draw::ClearColor(0.4f, 0.4f, 0.4f, 0);
    draw::Clear(draw::ClearBuffers::ColorAndDepth);
  }

  TempDir dir;
  MoteurEffect moteur;
  // Owns the parameter texts for the whole test. Growing a list never moves its elements, so
  // pointers into earlier texts stay good.
  std::list<std::vector<char>> texts;
};

// Load returns the share of events handled, here 1/3, 2/3 and 1, and takes them in list order.
// Free clears the scene pointers but leaves the events themselves, which is why a and c can still
// be read after it.
TEST_F(MoteurTest, LoadsOneScenePerCall) {
  dir.Write("data/one.sc", LitTriangleScene());
  MoteurEvent* a = Add(0, 100, "one.sc");
  MoteurEvent* b = Add(100, 200, "one.sc");
  MoteurEvent* c = Add(200, 300, "one.sc");
  EXPECT_EQ(std::string(a->sceneFile), "one.sc");
  EXPECT_FLOAT_EQ(moteur.Load(), 1.0f / 3);
  EXPECT_NE(a->scene, nullptr);
  EXPECT_EQ(b->scene, nullptr);
  EXPECT_FLOAT_EQ(moteur.Load(), 2.0f / 3);
  EXPECT_NE(b->scene, nullptr);
  EXPECT_EQ(c->scene, nullptr);
  EXPECT_FLOAT_EQ(moteur.Load(), 1);
  ASSERT_NE(c->scene, nullptr);
  EXPECT_NE(a->scene, b->scene);  // each event has its own copy
  EXPECT_EQ(c->scene->meshCount, 1);
  moteur.Free();
  EXPECT_EQ(a->scene, nullptr);
  EXPECT_EQ(c->scene, nullptr);
}

// A share of zero events would be 0/0. Callers that loop until Load reaches 1 need this answer to
// stop.
TEST_F(MoteurTest, NoEventsIsDoneAtOnce) { EXPECT_FLOAT_EQ(moteur.Load(), 1); }

// One Load reads only a's scene, so Free meets b with a null scene.
TEST_F(MoteurTest, FreeAfterPartialLoadSkipsUnreadEvents) {
  dir.Write("data/one.sc", LitTriangleScene());
  MoteurEvent* a = Add(0, 100, "one.sc");
  MoteurEvent* b = Add(100, 200, "one.sc");
  moteur.Load();
  moteur.Free();
  EXPECT_EQ(a->scene, nullptr);
  EXPECT_EQ(b->scene, nullptr);
}

TEST_F(MoteurTest, RenderDrawsTheAnimatedSceneAndLeavesItsState) {
  dir.Write("data/lit.sc", LitTriangleScene());
  MoteurEvent* e = Add(100, 300, "lit.sc");
  ASSERT_FLOAT_EQ(moteur.Load(), 1);
  ClearFrame();
  // Time 150 is phase 0.5 of this event, but the scene has no keys, so the picture is the same at
  // any phase.
  moteur.Render(150, e);
  EXPECT_PRED3(Near, ReadPixel(320, 250), (Rgb{255, 66, 0}), 3);
  // This pixel lies above the triangle's top corner at y = 96 and keeps the cleared grey, 0.4 ·
  // 255 = 102.
  EXPECT_EQ(ReadPixel(320, 60), (Rgb{102, 102, 102}));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Blend));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::DepthTest));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::CullFace));
  EXPECT_FALSE(draw::IsEnabled(draw::Feature::Texture2D));
  EXPECT_EQ(draw::GetCullFace(), draw::Face::Front);
  EXPECT_EQ(draw::GetPolygonMode(draw::Face::Front), draw::PolygonFill::Fill);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(draw::GetLineWidth(), 2);
  // The clear colour is still the one from ClearFrame, so Render has not set its own.
  EXPECT_NEAR(clear[0], 0.4f, 1e-6);
}

TEST_F(MoteurTest, OverlappingScriptEventsDrawInScriptOrder) {
  dir.Write("data/lit.sc", LitTriangleScene());
  SceneRecord twoCameras;
  twoCameras.meshes = {FrontTriangle()};  // unlit: only its shade shows
  twoCameras.cameras = {FrontCamera(), FrontCamera()};
  dir.Write("data/pair.sc", SceneFileBytes(twoCameras));
  // Both events are on layer 0 and cover time 200, so only their order in the script decides which
  // is drawn over the other.
  char script[] = "@moteur 0 100 300 lit.sc\r\n@moteur 0 150 400 pair.sc\r\n";
  testing::internal::CaptureStdout();
  ParseScript(script);
  testing::internal::GetCapturedStdout();
  while (moteur.Load() < 1) {
  }
  ClearFrame();
  // The strip lets a fifth of what is below through: (255, 66, 0) becomes (51, 13, 0) and the grey
  // 102 becomes 20. Drawn the other way round, the fill would cover the strip at x = 240. The
  // middle pixel lies outside both strips.
  RenderFrame(200, HighestLayer());
  // The second scene's left strip shades the first scene's fill where they meet.
  EXPECT_PRED3(Near, ReadPixel(240, 250), (Rgb{51, 13, 0}), 3);
  EXPECT_PRED3(Near, ReadPixel(320, 250), (Rgb{255, 66, 0}), 3);
  EXPECT_PRED3(Near, ReadPixel(480, 250), (Rgb{20, 20, 20}), 3);
}

TEST_F(MoteurTest, EventsWithoutAReadableSceneAreReportedAndDrawNothing) {
  SceneRecord broken;
  broken.meshes = {FrontTriangle()};
  broken.meshes[0].faces[0].c = 7;  // a corner outside the mesh
  dir.Write("data/corner.sc", SceneFileBytes(broken));
  dir.Write("data/short.sc", LitTriangleScene().substr(0, 100));
  std::string negative(16, '\0');
  // Four 0xFF bytes read as a 32-bit int give -1.
  negative[0] = negative[1] = negative[2] = negative[3] = '\xFF';
  dir.Write("data/negative.sc", negative);
  struct Case {
    const char* params;
    const char* reported;
  };
  const Case cases[] = {
      {"corner.sc", "corner.sc"},
      {"short.sc", "short.sc"},
      {"negative.sc", "negative.sc"},
      {"missing.sc", "missing.sc"},
      {"", "without a scene file"},
  };
  std::vector<MoteurEvent*> added;
  // All events are added before the first Load, so call k must deal with event k. A failed event
  // counts as handled; if Load tried it again, the later messages would name the wrong file.
  for (const Case& c : cases) added.push_back(Add(0, 1000, c.params));
  for (size_t k = 0; k < added.size(); ++k) {
    testing::internal::CaptureStderr();
    moteur.Load();
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(cases[k].reported), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(added[k]->scene, nullptr) << cases[k].params;
    ClearFrame();
    // A successful Render leaves texturing off, as the drawing test above shows. Switching it on
    // first makes any state change by a Render without a scene visible.
    draw::Enable(draw::Feature::Texture2D);
    moteur.Render(500, added[k]);
    EXPECT_EQ(ReadPixel(320, 250), (Rgb{102, 102, 102})) << cases[k].params;
    EXPECT_TRUE(draw::IsEnabled(draw::Feature::Texture2D)) << cases[k].params;  // no state touched
  }
}

}  // namespace
