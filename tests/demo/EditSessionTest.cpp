// The edit mode's session on a real window: a jump draws what a fresh run
// started there draws, a reload reads a changed script at the same time,
// pause holds the time, and a script line naming no effect is reported while
// the rest plays. The colours are worked out by hand from the colour effect's
// fade: each event fades linearly from the colour drawn before it (black at
// the start of a run) to its own over its span.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EditLoop.h"
#include "app/EditSession.h"
#include "core/Timeline.h"
#include "display/draw/Draw.h"
#include "platform/Clock.h"
#include "platform/PlatformWindow.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"

namespace {

// Red from 0 to 1 s, then blue from 1 s to 3 s.
const char kRedThenBlue[] =
    "@color 0 0 1000 1 0 0 1\n"
    "@color 0 1000 3000 0 0 1 1\n";

Rgb DrawAt(EditSession& session) {
  session.DrawFrame();
  return ReadPixel(320, 240);
}

class EditSessionTest : public GLTest {
 protected:
  TempDir dir;
};

TEST_F(EditSessionTest, JumpDrawsWhatAFreshRunStartedThereDraws) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(0);
  // Played on into the blue event, which then fades from red: halfway
  // through it the screen is half red, half blue.
  for (int step : {0, 500, 499, 1001}) {
    session.Advance(step);
    DrawAt(session);
  }
  ASSERT_EQ(session.Time(), 2000);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{128, 0, 128}));

  // A run started at 2 s never drew the red event: it fades from black.
  session.JumpTo(2000);
  EXPECT_EQ(session.Time(), 2000);
  EXPECT_EQ(StartOffset, 2000);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{0, 0, 128}));
}

TEST_F(EditSessionTest, JumpsBackAndClampsAtZero) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(1500);
  session.Advance(100);
  DrawAt(session);  // the blue event is current now
  session.JumpTo(-300);
  EXPECT_EQ(session.Time(), 0);
  // Back in the red event, from black again: nothing carried over.
  session.Advance(500);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{128, 0, 0}));
}

TEST_F(EditSessionTest, ReloadReadsTheChangedColourAtTheSameTime) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(1000);
  session.Advance(1000);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{0, 0, 128}));

  dir.Write("data/script.txt",
            "@color 0 0 1000 1 0 0 1\n"
            "@color 0 1000 3000 0 1 0 1\n");
  session.Reload();
  EXPECT_EQ(session.Time(), 2000);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{0, 128, 0}));
}

TEST_F(EditSessionTest, PauseHoldsTheTimeAcrossFrames) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(1000);
  session.SetPaused(true);
  Rgb first = DrawAt(session);
  for (int frame = 0; frame < 3; ++frame) {
    session.Advance(400);
    EXPECT_EQ(session.Time(), 1000);
    EXPECT_EQ(DrawAt(session), first);
  }
  EXPECT_NE(session.Title().find("1000 ms - paused"), std::string::npos) << session.Title();
  session.SetPaused(false);
  session.Advance(1000);
  EXPECT_EQ(session.Time(), 2000);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{0, 0, 128}));
  EXPECT_EQ(session.Title(), "Quillotrope 2 - edit 2000 ms");
}

TEST_F(EditSessionTest, StopsPausedAtTheEnd) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(2500);
  session.Advance(800);
  EXPECT_EQ(session.Time(), 3000);
  EXPECT_TRUE(session.Paused());
}

TEST_F(EditSessionTest, BrokenLineOnReloadIsReportedAndTheRestPlays) {
  dir.Write("data/script.txt", kRedThenBlue);
  EditSession session(*window);
  session.JumpTo(500);
  dir.Write("data/script.txt",
            "@color 0 0 1000 1 0 0 1\n"
            "@colour 0 1000 3000 0 1 0 1\n"
            "@color 0 1000 3000 0 1 0 1\n");
  testing::internal::CaptureStderr();
  session.Reload();
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("line 2: no effect is called \"colour\""), std::string::npos) << errors;
  session.Advance(1500);
  EXPECT_TRUE(Near(DrawAt(session), Rgb{0, 128, 0}));
}

TEST_F(EditSessionTest, MissingScriptIsReportedAndNothingPlays) {
  EditSession session(*window);
  testing::internal::CaptureStderr();
  session.JumpTo(0);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no timeline"), std::string::npos) << errors;
  session.Advance(100);
  EXPECT_EQ(session.Time(), 100);
}

// Paused with nothing to do, the loop shows the frame it drew without
// drawing it again: paint over it and the paint stays; a key that moves
// the time brings the drawing back.
TEST(EditLoopTest, PausedItShowsItsFrameWithoutDrawingItAgain) {
  TempDir dir;
  dir.Write("data/script.txt", kRedThenBlue);
  std::unique_ptr<GLWindow> window = OpenTestWindow();
  ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
  ASSERT_TRUE(window->KeepsDrawnFrame());
  {
    EditLoop loop(*window, 2000, false);
    window->authoringKeys.push_back(PlatformEventKind::PauseKey);
    loop.Pass();
    ASSERT_TRUE(loop.Session().Paused());
    int paused = loop.Session().Time();
    loop.Pass();
    draw::ClearColor(0, 1, 0, 1);
    draw::Clear(draw::ClearBuffers::Color);
    loop.Pass();
    loop.Pass();
    EXPECT_EQ(ReadPixel(320, 240), (Rgb{0, 255, 0})) << "drawn again while paused";
    window->authoringKeys.push_back(PlatformEventKind::SmallStepBack);
    loop.Pass();
    EXPECT_EQ(loop.Session().Time(), paused - 1000);
    EXPECT_FALSE(ReadPixel(320, 240) == (Rgb{0, 255, 0})) << "not drawn after the jump";
  }
  window->Shutdown();
  ClearRegistry();
}

// Paused, the loop draws its frame again once the window made a new target
// for it: a window under auto scale resized to where another scale fits.
// (On Mesa's software rasterizer auto keeps scale 1: the test lets it
// follow the window.) Kept, the new target would show nothing.
TEST(EditLoopTest, PausedItDrawsItsFrameAgainInANewTarget) {
  TempDir dir;
  dir.Write("data/script.txt", kRedThenBlue);
  PresentationChoice presentation;
  presentation.autoScaleOnSoftware = true;
  std::unique_ptr<GLWindow> window = OpenTestWindow(presentation);
  ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
  ASSERT_EQ(window->scale, 1);
  {
    EditLoop loop(*window, 2000, false);
    window->authoringKeys.push_back(PlatformEventKind::PauseKey);
    loop.Pass();
    ASSERT_TRUE(loop.Session().Paused());
    Rgb paused = ReadPixel(320, 240);
    ASSERT_FALSE(paused == (Rgb{0, 0, 0}));
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1280, 960);
    // Until the window has taken its size, or a deadline far beyond any real run.
    const int deadline = ClockMs() + 60000;
    while (window->scale == 1 && ClockMs() < deadline) loop.Pass();
    ASSERT_EQ(window->scale, 2) << window->scaleReason;
    loop.Pass();
    EXPECT_EQ(ReadPixel(320, 240), paused) << "the paused frame not drawn again into the new target";
  }
  window->Shutdown();
  ClearRegistry();
}

// The edit mode's window is presented as the command line asks: paced to
// the refresh where vsync is refused, as the demo is, unless --no-vsync.
// On a manual clock, which drawing does not move, twenty passes of the
// edit loop take their 1 ms sleeps and, paced, one refresh period each.
TEST(EditWindowTest, HonoursTheCommandLinesPresentation) {
  struct PresentationCase {
    std::vector<const char*> args;
    bool paced;
  };
  const PresentationCase cases[] = {{{"--edit", "500"}, true}, {{"--edit", "--no-vsync", "500"}, false}};
  TempDir dir;
  dir.Write("data/script.txt", kRedThenBlue);
  for (const PresentationCase& c : cases) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error)) << error;
    std::unique_ptr<GLWindow> window = OpenWindowRetrying([&] { return OpenEditWindow(options.presentation); });
    ASSERT_FALSE(window->quit) << "no OpenGL window: run the tests under Xvfb";
    if (window->vsync != VsyncChoice::Off) GTEST_SKIP() << "the driver takes vsync here";
    std::string line = window->PresentationLine();
    {
      EditLoop loop(*window, options.startOffset, false);
      UseManualClock(true);
      loop.Pass();
      int start = ClockMs();
      int shown = loop.Session().Time();
      for (int i = 0; i < 20; ++i) loop.Pass();
      int elapsed = ClockMs() - start;
      UseManualClock(false);
      if (c.paced) {
        ASSERT_GT(window->pacedHz, 0);
        EXPECT_GE(elapsed, 20 * 1000 / window->pacedHz) << line;
        EXPECT_NE(line.find(", vsync off, paced to "), std::string::npos) << line;
      } else {
        EXPECT_EQ(window->pacedHz, 0);
        EXPECT_EQ(elapsed, 20) << "only the loop's own 1 ms sleeps: " << line;
        EXPECT_NE(line.find(", vsync off, scale "), std::string::npos) << line;
      }
      EXPECT_EQ(loop.Session().Time(), shown + elapsed) << "the time moves with the clock";
    }
    window->Shutdown();
    ClearRegistry();
  }
}

}  // namespace
