#pragma once
// The edit mode's main loop, one pass at a time. A pass presents the frame
// drawn in the pass before (Present), then takes the keys pressed since,
// and a change under data/ when watched, jumps or reloads as they ask,
// moves the time on and draws the frame at it, and puts the time in the
// title (Step). While paused with nothing to do, the frame is not drawn
// again (where the window keeps it, in the target it was drawn into, which
// a window resized under auto scale replaces): a paused picture costs no
// drawing, and a key is taken at the next refresh rather than after a
// whole frame. Where the window goes on showing it by itself (a page), a
// held frame is not presented again either (GLWindow::PumpHeldFrame).
// The program runs passes until the window quits; the jump benchmark runs
// the same passes, so it times what the program does.
#include <memory>
#include <string>

#include "app/EditSession.h"
#include "display/GLWindow.h"
#include "platform/FileWatch.h"

// The edit mode's window: titled "Quillotrope 2", in a window, no launcher,
// presented as asked (the command line's --no-vsync, --scale, ...).
std::unique_ptr<GLWindow> OpenEditWindow(const PresentationChoice& presentation);

class EditLoop {
 public:
  // Fixes the calendar time (see kEditCalendarTime), loads the timeline at
  // startMs and draws its first frame. With watch set, a change of a file
  // under data/ reloads at the time shown.
  EditLoop(GLWindow& window, int startMs, bool watch);
  EditLoop(const EditLoop&) = delete;
  EditLoop& operator=(const EditLoop&) = delete;

  void Pass() {
    Present();
    Step();
  }
  // Presents the frame drawn last and handles the window's events.
  void Present();
  // Everything after the present, as described above; nothing once the
  // window has quit.
  void Step();

  EditSession& Session() { return session_; }

 private:
  GLWindow& window_;
  EditSession session_;
  std::unique_ptr<FileWatch> dataWatch_;
  int last_ = 0;  // the clock when the time was last moved on
  int drawnAt_ = -1;  // the time of the frame drawn last; -1: none yet
  int drawnInTarget_ = 0;  // the window's TargetsMade() when it was drawn
  bool held_ = false;  // the last Step drew nothing: the frame before stands
  std::string title_;
};

// The edit mode: the demo in a window without the launcher, presented as
// the options ask, with the authoring keys and, with --watch, a reload
// whenever a file under data/ changes. Says how the frames reach the
// screen as the demo does. Returns the process exit status.
struct DemoOptions;
int EditMain(const DemoOptions& options);
