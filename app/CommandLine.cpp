/*
 * Reads the arguments left to right into a DemoOptions, then picks one of three runs by it: the
 * timeline check, the edit mode or the demo. Parsing only records what was asked and opens
 * nothing, so a mistake is answered before a window exists. ParseDemoOptions hands its complaint
 * back as text; DemoCommand alone prints it and turns the outcome into an exit status.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/DemoMain.h"
#include "app/EditLoop.h"
#include "app/ScriptCheck.h"
#include "core/Timeline.h"

// Printed on stdout for --help and on stderr after a mistake. The range 1 to 4 is plain text here
// and in the parser's message, while the parser tests kMinRenderScale and kMaxRenderScale, so a
// new range means changing all of them.
const char kDemoUsage[] =
    "usage: quillotrope2 [--no-launcher] [--window] [--loop] [--mode-switch] [--no-vsync]\n"
    "                    [--scale N|auto] [--screenshot-scale native|picture]\n"
    "                    [--screenshot-at MS]... [START_MS]\n"
    "       quillotrope2 --edit [--watch] [--mode-switch] [--no-vsync] [--scale N|auto]\n"
    "                    [--screenshot-scale native|picture] [START_MS]\n"
    "       quillotrope2 --check [DIR]\n"
    "Plays the demo from the folder holding data/ or okra_rulez.rar.\n"
    "  START_MS       begin the timeline this many milliseconds in (default 0)\n"
    "  --no-launcher  skip the launcher: fullscreen at 32 bits\n"
    "  --window       skip the launcher: the display in a window, 32 bits\n"
    "  --edit         edit mode: a window, no launcher; P pauses, Left/Right jump\n"
    "                 5 s (with Shift 1 s), Home goes to 0, R reloads the script\n"
    "                 and the data; the title shows the time in ms\n"
    "  --watch        edit mode reloading whenever a file under data/ changes\n"
    "  --loop         play the timeline again from 0 after its end, until Escape\n"
    "  --mode-switch  fullscreen switches the display to 640 x 480 (else the picture\n"
    "                 is scaled to the desktop's mode, aspect kept, black bars)\n"
    "  --no-vsync     do not wait for the screen's refresh between frames\n"
    "  --scale N|auto draw every frame N times 640 x 480 (N from 1 to 4), lines and\n"
    "                 edges sharp on a large screen; auto (the default) takes the\n"
    "                 largest scale the window holds (2 for 1080 lines), again\n"
    "                 whenever its size changes, but 1 on a software rasterizer\n"
    "                 such as llvmpipe\n"
    "  --screenshot-scale native|picture\n"
    "                 screenshots at the size the frames are drawn (native), or\n"
    "                 640 x 480, reduced from a larger scale (picture, the default)\n"
    "  --check [DIR]  check the timeline in DIR (default: here) without playing it:\n"
    "                 one line per finding, data/script.txt:LINE: error|warning: ...;\n"
    "                 exit status 1 when there is an error\n"
    "  --screenshot-at MS\n"
    "                 write a screenshot of the first frame drawn at or after MS\n"
    "                 as the window shows it; says the frame's time on stdout\n"
    "  --help         this text\n"
    "Keys: Escape quits, Alt+Enter switches fullscreen and window, Space writes\n"
    "a screenshot. The launcher's web button opens Q2_MAKERS_URL when set.\n";

namespace {

// Digits alone pass, so a sign, a space or an empty text fails. Nine digits at most keep the value
// at or below 999999999, which fits an int when atoi reads it later.
bool IsWholeNumber(const char* text) {
  if (!*text || std::strlen(text) > 9) return false;
  // The cast matters for bytes above 127: isdigit is undefined for a negative char.
  for (const char* c = text; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

}  // namespace

// What was set before a mistake stays in *options, so the caller must not use them after false.
// When an option is repeated, the later value wins, except that screenshot times add up.
bool ParseDemoOptions(int argc, const char* const* argv, DemoOptions* options, std::string* error) {
  std::string startTime;  // every other argument, joined as one command line
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a mistake further along still ends in an error instead of
      // the help text.
      options->help = true;
    } else if (arg == "--no-launcher") {
      options->showLauncher = false;
    } else if (arg == "--window") {
      options->showLauncher = false;
      options->display.fullscreen = 0;
    } else if (arg == "--edit") {
      options->edit = true;
    } else if (arg == "--watch") {
      options->edit = true;
      options->watch = true;
    } else if (arg == "--check") {
      // Only two dashes mark an option here: in "--check -h" the folder is "-h", while in "--check
      // --loop" it stays empty.
      options->check = true;
      // The folder is optional: the next argument when it is no option.
      if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) options->checkFolder = argv[++i];
    } else if (arg == "--loop") {
      options->loop = true;
    } else if (arg == "--mode-switch") {
      options->presentation.modeSwitch = true;
    } else if (arg == "--no-vsync") {
      options->presentation.vsync = false;
    } else if (arg == "--scale") {
      // A missing value becomes an empty text, which matches no case below and so ends in the same
      // error as a wrong one.
      std::string value = i + 1 < argc ? argv[i + 1] : "";
      if (value == "auto") {
        options->presentation.scale = kAutoRenderScale;
      } else if (value.size() == 1 && value[0] >= '0' + kMinRenderScale && value[0] <= '0' + kMaxRenderScale) {
        // The test above compares characters, so it works only while the largest scale is a single
        // digit: "3" gives 3, and "12" fails on its length.
        options->presentation.scale = value[0] - '0';
      } else {
        *error = "--scale needs auto or a whole number from 1 to 4";
        return false;
      }
      ++i;
    } else if (arg == "--screenshot-scale") {
      std::string value = i + 1 < argc ? argv[i + 1] : "";
      if (value == "native") {
        options->presentation.screenshotSize = ScreenshotSize::Native;
      } else if (value == "picture") {
        options->presentation.screenshotSize = ScreenshotSize::Picture;
      } else {
        *error = "--screenshot-scale needs native or picture";
        return false;
      }
      ++i;
    } else if (arg == "--screenshot-at") {
      if (i + 1 >= argc || !IsWholeNumber(argv[i + 1])) {
        *error = "--screenshot-at needs a time in milliseconds";
        return false;
      }
      // The value has passed IsWholeNumber, so atoi can neither overflow nor stop early.
      options->screenshotTimes.push_back(std::atoi(argv[++i]));
    } else if (arg.rfind("--", 0) == 0) {
      *error = "unknown option " + arg;
      return false;
    } else {
      // An argument with a single dash, such as "-500", also lands here and becomes part of the
      // start time.
      if (!startTime.empty()) startTime += ' ';
      startTime += arg;
    }
  }
  // Null, not an empty text, stands for a command line without a start time.
  options->startOffset = ParseStartOffset(startTime.empty() ? nullptr : startTime.c_str());
  // The times may be given in any order: 9000 then 3000 becomes 3000, 9000. Duplicates stay.
  std::sort(options->screenshotTimes.begin(), options->screenshotTimes.end());
  return true;
}

// Status 2 is kept for a command line that cannot be read; the other statuses come from the run
// that was chosen.
int DemoCommand(int argc, const char* const* argv) {
  DemoOptions options;
  std::string error;
  if (!ParseDemoOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "quillotrope2: %s\n%s", error.c_str(), kDemoUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kDemoUsage, stdout);
    return 0;
  }
  // The check comes first, so "--edit --check" opens no window, and --edit wins over a plain run.
  if (options.check) return CheckMain(options.checkFolder);
  if (options.edit) return EditMain(options);
  return DemoMain(options);
}
