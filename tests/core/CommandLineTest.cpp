/*
 * Runs ParseDemoOptions over tables of argument lists and compares the options it fills in, or the
 * error text it writes, with the row's expected values. DemoCommand is called as well, for its
 * exit code and for what it prints. The lists hold bare arguments with no program name in front,
 * and their count is passed beside them. Each row gets a fresh DemoOptions and error string, so
 * defaults are tested too and no row depends on an earlier one. Where a row may be refused, the
 * return value is asserted first and the options are compared only after a success.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// One argument list with its expected result. When ok is false, the fields after it are not
// compared.
struct OptionsCase {
  std::vector<const char*> args;
  bool ok;
  int startOffset;
  bool launcher;
  int fullscreen;
  bool help;
};

TEST(CommandLineTest, ReadsTheStartTimeAndTheOptions) {
  // A number may stand before or after the options, and a leading minus makes -250 a time, not an
  // option. Text behind the digits is dropped, so "12abc" gives 12. --window clears both
  // fullscreen and launcher, while --no-launcher leaves fullscreen at 1. "--windowed" is refused
  // although it begins with a known option: names must match whole.
  const OptionsCase cases[] = {
      {{}, true, 0, true, 1, false},
      {{"30000"}, true, 30000, true, 1, false},
      {{"-250"}, true, -250, true, 1, false},
      {{"12abc"}, true, 12, true, 1, false},
      {{"--no-launcher"}, true, 0, false, 1, false},
      {{"--window", "62500"}, true, 62500, false, 0, false},
      {{"62500", "--no-launcher"}, true, 62500, false, 1, false},
      {{"--help"}, true, 0, true, 1, true},
      {{"-h"}, true, 0, true, 1, true},
      {{"--windowed"}, false, 0, true, 1, false},
      {{"500", "--fullscreen"}, false, 0, true, 1, false},
  };
  for (const OptionsCase& c : cases) {
    std::string joined;
    for (const char* arg : c.args) joined += std::string(arg) + " ";
    DemoOptions options;
    std::string error;
    // The first row is empty, so the count is 0 and data() may be null; the parser must not read
    // the array then.
    bool ok = ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    // A mismatch ends the whole test here, so the rows after it are not tried.
    ASSERT_EQ(ok, c.ok) << joined;
    if (!ok) {
      EXPECT_NE(error.find("--"), std::string::npos) << joined << ": " << error;
      continue;
    }
    EXPECT_EQ(options.startOffset, c.startOffset) << joined;
    EXPECT_EQ(options.showLauncher, c.launcher) << joined;
    EXPECT_EQ(options.display.fullscreen, c.fullscreen) << joined;
    // No row changes the colour depth, so 32 must survive every accepted combination.
    EXPECT_EQ(options.display.colorDepth, 32) << joined;
    EXPECT_EQ(options.help, c.help) << joined;
  }
}

// --edit asks for the edit mode, --watch for it with the watch; neither
// touches the start time or the launcher's choices.
TEST(CommandLineTest, ReadsTheEditOptions) {
  struct EditCase {
    std::vector<const char*> args;
    int startOffset;
    bool edit, watch;
  };
  // --watch alone must set edit as well: "12000 --watch" expects both flags true. --edit takes no
  // value, so in "--edit 45000" the number is still the start time.
  const EditCase cases[] = {
      {{"30000"}, 30000, false, false},
      {{"--edit"}, 0, true, false},
      {{"--edit", "45000"}, 45000, true, false},
      {{"12000", "--watch"}, 12000, true, true},
      {{"--edit", "--watch", "7"}, 7, true, true},
  };
  for (const EditCase& c : cases) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error)) << error;
    // Labelling by args[0] needs at least one argument in each row of this table.
    EXPECT_EQ(options.startOffset, c.startOffset) << c.args[0];
    EXPECT_EQ(options.edit, c.edit) << c.args[0];
    EXPECT_EQ(options.watch, c.watch) << c.args[0];
  }
}

// --check takes the folder behind it when there is one; --loop only asks
// for the loop.
TEST(CommandLineTest, ReadsTheCheckAndLoopOptions) {
  struct CheckCase {
    std::vector<const char*> args;
    bool check;
    const char* folder;
    bool loop;
    int startOffset;
  };
  // The argument behind --check counts as its folder only if it is not an option: "my-demo" is
  // taken, "--window" leaves the folder empty.
  const CheckCase cases[] = {
      {{"--check"}, true, "", false, 0},
      {{"--check", "my-demo"}, true, "my-demo", false, 0},
      {{"--check", "--window"}, true, "", false, 0},
      {{"--loop"}, false, "", true, 0},
      {{"--loop", "--window", "5000"}, false, "", true, 5000},
  };
  for (const CheckCase& c : cases) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error)) << error;
    EXPECT_EQ(options.check, c.check) << c.args[0];
    EXPECT_EQ(options.checkFolder, c.folder) << c.args[0];
    EXPECT_EQ(options.loop, c.loop) << c.args[0];
    EXPECT_EQ(options.startOffset, c.startOffset) << c.args[0];
  }
}

TEST(CommandLineTest, HelpAndMistakesEndBeforeAnyWindow) {
  const char* help[] = {"--help"};
  // Capturing has to start before the call and be collected after it. Help is expected on stdout
  // with exit code 0, a mistake on stderr with exit code 2.
  testing::internal::CaptureStdout();
  EXPECT_EQ(DemoCommand(1, help), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("--no-launcher"), std::string::npos);
  EXPECT_NE(out.find("--window"), std::string::npos);

  const char* wrong[] = {"--bogus"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(DemoCommand(1, wrong), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown option --bogus"), std::string::npos);
}

}  // namespace

// --mode-switch and --no-vsync change only how frames reach the screen, in
// the demo and in the edit mode alike; by default the picture is scaled to
// the desktop's mode and vsync is asked for.
TEST(CommandLineTest, ReadsThePresentationOptions) {
  struct PresentationCase {
    std::vector<const char*> args;
    bool modeSwitch, vsync, launcher;
  };
  // The launcher column shows that neither presentation option hides the launcher; only --window
  // and --no-launcher do so here.
  const PresentationCase cases[] = {
      {{}, false, true, true},
      {{"--mode-switch"}, true, true, true},
      {{"--no-vsync", "--window"}, false, false, false},
      {{"--no-launcher", "--mode-switch", "--no-vsync", "5000"}, true, false, false},
      {{"--edit", "--no-vsync", "--mode-switch", "30000"}, true, false, true},
  };
  for (const PresentationCase& c : cases) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error)) << error;
    // These checks carry no args[0] label because the first row has no arguments.
    EXPECT_EQ(options.presentation.modeSwitch, c.modeSwitch);
    EXPECT_EQ(options.presentation.vsync, c.vsync);
    EXPECT_EQ(options.showLauncher, c.launcher);
  }
}

// --scale takes auto (the default) or 1..4; --screenshot-scale native or
// picture (the default); anything else is refused with the option named.
TEST(CommandLineTest, ReadsTheScaleOptions) {
  struct ScaleCase {
    std::vector<const char*> args;
    bool ok;
    int scale;
    ScreenshotSize shots;
  };
  // A repeated --scale overrides the earlier one, so "3" then "auto" ends at automatic. The whole
  // value is judged: "12" is refused although its first digit alone would be in range. A --scale
  // with nothing behind it is refused too.
  const ScaleCase cases[] = {
      {{}, true, kAutoRenderScale, ScreenshotSize::Picture},
      {{"--scale", "2"}, true, 2, ScreenshotSize::Picture},
      {{"--edit", "--scale", "3", "--screenshot-scale", "native"}, true, 3, ScreenshotSize::Native},
      {{"--scale", "4", "--screenshot-scale", "native", "3000"}, true, 4, ScreenshotSize::Native},
      {{"--scale", "3", "--scale", "auto"}, true, kAutoRenderScale, ScreenshotSize::Picture},
      {{"--screenshot-scale", "picture"}, true, kAutoRenderScale, ScreenshotSize::Picture},
      {{"--scale", "0"}, false, 0, ScreenshotSize::Picture},
      {{"--scale", "5"}, false, 0, ScreenshotSize::Picture},
      {{"--scale", "12"}, false, 0, ScreenshotSize::Picture},
      {{"--scale"}, false, 0, ScreenshotSize::Picture},
      {{"--screenshot-scale", "big"}, false, 0, ScreenshotSize::Picture},
  };
  for (const ScaleCase& c : cases) {
    DemoOptions options;
    std::string error;
    std::string said = c.args.empty() ? "(none)" : std::string(c.args[0]) + " ...";
    bool ok = ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    ASSERT_EQ(ok, c.ok) << said;
    if (!ok) {
      // args[0] exists here, since the empty row is an accepted one, and in each refused row it is
      // the option at fault.
      EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(options.presentation.scale, c.scale) << said;
    EXPECT_EQ(options.presentation.screenshotSize, c.shots) << said;
  }
}

namespace {

// --screenshot-at takes the next argument as a time in milliseconds, as
// often as given, kept in ascending order; a missing or non-numeric time is
// refused, and the start time is still the bare number.
TEST(CommandLineTest, ReadsTheScreenshotTimes) {
  struct ShotCase {
    std::vector<const char*> args;
    bool ok;
    std::vector<int> times;
    int startOffset;
  };
  // Each --screenshot-at uses up one argument, so in the second row 5000 and 1000 become sorted
  // times and the remaining 200 is the start time. "-5" is refused here, though a bare negative
  // number is a valid start time.
  const ShotCase cases[] = {
      {{"--screenshot-at", "5000"}, true, {5000}, 0},
      {{"--screenshot-at", "5000", "--screenshot-at", "1000", "200"}, true, {1000, 5000}, 200},
      {{"120000", "--window", "--screenshot-at", "128000"}, true, {128000}, 120000},
      {{"--screenshot-at"}, false, {}, 0},
      {{"--screenshot-at", "soon"}, false, {}, 0},
      {{"--screenshot-at", "-5"}, false, {}, 0},
  };
  for (const ShotCase& c : cases) {
    DemoOptions options;
    std::string error;
    bool ok = ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    ASSERT_EQ(ok, c.ok) << c.args.size() << " arguments";
    if (!ok) {
      EXPECT_NE(error.find("--screenshot-at"), std::string::npos) << error;
      continue;
    }
    // Comparing whole vectors checks order and count along with the values.
    EXPECT_EQ(options.screenshotTimes, c.times);
    EXPECT_EQ(options.startOffset, c.startOffset);
  }
}

}  // namespace
