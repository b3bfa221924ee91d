// A jump in the edit mode over the default content draws, at the time
// jumped to, exactly the frame that a fresh run started there draws: every
// effect's state is rebuilt, nothing of the frames played before survives.
// The first session of each test is the fresh run (each test runs in its own
// process); the same session then plays from the start and jumps back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/EditSession.h"
#include "display/Screenshot.h"
#include "music/AudioLibrary.h"
#include "platform/Clock.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

class EditJumpContentTest : public GLTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::string(build_paths::kDefaultContent) + "/loose", dir.path(), std::filesystem::copy_options::recursive);
    // As in captures: the music heard at each frame's time, the date fixed.
    AudioLibrary::UseManualClock(true);
    FixCalendarTime(kEditCalendarTime);
    GLTest::SetUp();
  }
  void TearDown() override {
    GLTest::TearDown();
    AudioLibrary::UseManualClock(false);
  }

  std::vector<unsigned char> Draw(EditSession& session) {
    AudioLibrary::SetManualTimeMs(session.Time());
    session.DrawFrame();
    std::vector<unsigned char> pixels(static_cast<size_t>(window->width) * window->height * 3);
    ReadBackFrame(*window, pixels.data());
    return pixels;
  }

  TempDir dir;
};

TEST_P(EditJumpContentTest, JumpEqualsAFreshRun) {
  const int t = GetParam();
  EditSession session(*window);
  session.JumpTo(t);
  std::vector<unsigned char> fresh = Draw(session);
  window->PumpFrame();

  // Played for a while first, from some seconds before, then jumped back.
  session.JumpTo(t - 3000);
  for (int frame = 0; frame < 20; ++frame) {
    session.Advance(300);
    Draw(session);
    window->PumpFrame();
  }
  session.JumpTo(t);
  std::vector<unsigned char> jumped = Draw(session);
  size_t differing = 0;
  for (size_t i = 0; i < fresh.size(); ++i) differing += fresh[i] != jumped[i];
  EXPECT_EQ(differing, 0u) << "at " << t << " ms";
}

// Times inside the events of the effects that carry state from frame to frame.
INSTANTIATE_TEST_SUITE_P(DefaultContent, EditJumpContentTest,
                         ::testing::Values(20000, 33000, 57000, 62000, 120000));

}  // namespace
