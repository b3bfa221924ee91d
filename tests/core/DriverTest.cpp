#include <SDL.h>
#include <gtest/gtest.h>

#include "core/DemoDriver.h"
#include "platform/Clock.h"
#include "support/GLTestWindow.h"
#include "support/RecordingEffect.h"

namespace {

TEST(StartOffsetTest, ReadsTheCommandLineLikeAtoi) {
  struct Case {
    const char* line;
    int offset;
  } cases[] = {{"60000", 60000}, {"  -250", -250}, {"+30 ms", 30}, {"words", 0}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseStartOffset(c.line), c.offset) << (c.line ? c.line : "null");
}

class DriverTest : public GLTest {
 protected:
  std::vector<RenderCall> log;
};

// An effect that asks the window to quit from inside its Load.
class QuittingEffect : public RecordingEffect {
 public:
  QuittingEffect(GLWindow* window, std::vector<RenderCall>* log) : RecordingEffect("quitter", log), window_(window) {}
  float Load() override {
    window_->quit = true;
    return RecordingEffect::Load();
  }

 private:
  GLWindow* window_;
};

TEST_F(DriverTest, LoadsOnlyEffectsWithEventsUntilDone) {
  RecordingEffect idle("idle", &log), slow("slow", &log), quick("quick", &log);
  idle.Init();
  slow.Init();
  quick.Init();
  slow.AddEvent(0, 10, 0, nullptr);
  quick.AddEvent(0, 10, 0, nullptr);
  slow.loadSteps = {0.25f, 0.5f, 1.0f};

  LoadEffects(*window);
  FreeEffects();

  EXPECT_EQ(idle.loadCalls, 0);
  EXPECT_EQ(slow.loadCalls, 3);
  EXPECT_EQ(quick.loadCalls, 1);
  EXPECT_EQ(idle.freeCalls, 1);
  EXPECT_EQ(slow.freeCalls, 1);
}

TEST_F(DriverTest, QuitDuringLoadingSkipsTheRemainingLoads) {
  QuittingEffect quitter(window.get(), &log);
  RecordingEffect later("later", &log);
  quitter.Init();
  later.Init();
  quitter.AddEvent(0, 10, 0, nullptr);
  later.AddEvent(0, 10, 0, nullptr);
  quitter.loadSteps = {0.5f};

  LoadEffects(*window);
  FreeEffects();

  EXPECT_EQ(quitter.loadCalls, 1);
  EXPECT_EQ(later.loadCalls, 0);
  EXPECT_EQ(later.freeCalls, 1);
}

TEST_F(DriverTest, PlaysFromTheStartOffsetToTheLastEventEnd) {
  RecordingEffect effect("effect", &log);
  effect.Init();
  effect.AddEvent(0, 1000, 0, nullptr);    // over before the offset
  effect.AddEvent(0, 60250, 0, nullptr);   // runs past it: the timeline's end
  StartOffset = 60000;

  // Each frame sleeps 1 ms first, so on the manual clock frame n is at 60000 + n.
  UseManualClock(true);
  PlayTimeline(*window);
  UseManualClock(false);

  ASSERT_EQ(log.size(), 249u);
  EXPECT_EQ(log.front().t, 60001);
  for (const RenderCall& call : log) EXPECT_NE(call.event, effect.events) << "ended event rendered";
  // The loop stops after the first frame at or past the end; that frame's
  // time renders nothing active.
  EXPECT_EQ(log.back().t, 60249);
}

TEST_F(DriverTest, NoEventsPlaysNoFrame) {
  RecordingEffect effect("effect", &log);
  effect.Init();
  PlayTimeline(*window);
  EXPECT_TRUE(log.empty());
}

TEST_F(DriverTest, EscapeSetsQuitAndEndsPlayback) {
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&escape);
  window->PumpFrame();
  EXPECT_TRUE(window->quit);

  RecordingEffect effect("effect", &log);
  effect.Init();
  effect.AddEvent(0, 100000, 0, nullptr);
  PlayTimeline(*window);  // quit already set: no frame
  EXPECT_TRUE(log.empty());
}

}  // namespace
