#pragma once
// The demo's command line: a start time in milliseconds (a bare number, read
// like atoi, as it always was) and options for people who run the demo
// often:
//   --no-launcher  skip the launcher and take its defaults (fullscreen, 32 bits)
//   --window       skip the launcher and open the display in a window (32 bits)
//   --edit         the edit mode (app/EditLoop.h): a window, no launcher,
//                  keys to pause, jump and reload
//   --watch        with --edit (which it implies), reload on any change under data/
//   --check [DIR]  check the timeline in DIR (app/ScriptCheck.h) instead of playing
//   --loop         play the timeline again from 0 after its end, until Escape
//   --mode-switch  fullscreen switches the display to 640 × 480 instead of
//                  scaling the picture to the desktop's mode
//   --no-vsync     swap buffers without waiting for the screen's refresh
//   --scale N|auto draw the frames N times 640 × 480 (1..4); auto (the
//                  default) lets the window's size and the renderer decide
//   --screenshot-scale native|picture
//                  screenshots at the frame's drawn size, or 640 × 480 (default)
//   --screenshot-at MS  (repeatable) a screenshot of the first frame drawn at
//                  or after MS, read from the window once it shows it
//   --help, -h     say so
#include <string>
#include <vector>

#include "display/GLWindow.h"

// How the program's own window presents its frames by default: as
// PresentationChoice, with frames paced where vsync is refused.
inline PresentationChoice ProgramPresentation() {
  PresentationChoice presentation;
  presentation.paceWithoutVsync = true;
  return presentation;
}

struct DemoOptions {
  int startOffset = 0;
  bool showLauncher = true;
  DisplayChoice display;  // used when the launcher is skipped
  PresentationChoice presentation = ProgramPresentation();
  bool edit = false;
  bool watch = false;
  bool check = false;
  std::string checkFolder;  // empty: the current folder
  bool loop = false;
  bool help = false;
  std::vector<int> screenshotTimes;  // ascending
};

extern const char kDemoUsage[];

// Reads the arguments after the program's name. False, with a message in
// *error, for an option it does not know.
bool ParseDemoOptions(int argc, const char* const* argv, DemoOptions* options, std::string* error);

// The whole program: reads the arguments, answers --help or a mistake, else
// runs the demo. Returns the process exit status.
int DemoCommand(int argc, const char* const* argv);
