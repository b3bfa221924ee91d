#pragma once
// The edit mode's timeline: the time shown, paused or playing, and the jumps
// and reloads. A jump to T frees every effect, forgets the registry and the
// events, builds the effects afresh and reads the script and the data files
// again with T as the start offset, so the frame drawn at T is the one a run
// started at T draws there; the effects never see time going backwards.
// What does not depend on the time is kept while the session lives
// (resources/DataFileCache.h): file bytes, decoded pictures and their
// texture tiles, the decoded music and the sound output, each until its
// file changes.
#include <memory>
#include <string>
#include <vector>

#include "core/Effect.h"

class GLWindow;

// The calendar time the edit mode fixes for the effect seeded from the date:
// the captures' default, so that an edit-mode frame and a capture of it match.
constexpr unsigned kEditCalendarTime = 1000000000u;

class EditSession {
 public:
  explicit EditSession(GLWindow& window);
  // Frees the effects (the window's OpenGL context must still be current).
  ~EditSession();
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // Rebuilds everything at ms (negative: 0) as described above; the next
  // frame drawn is the one at ms. A script line naming no effect is said
  // on stderr and skipped; a missing script leaves nothing to draw.
  void JumpTo(int ms);
  // Reads the script and every data file again and goes on at the same time.
  void Reload() { JumpTo(time_); }

  // Holds the time and the music still, or lets them go on.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // Moves the time on by the milliseconds that passed, unless paused; it
  // stops (paused) at the end of the last event.
  void Advance(int elapsedMs);
  // Draws the frame at the current time.
  void DrawFrame();

  int Time() const { return time_; }
  // "Quillotrope 2 - edit 12345 ms" with " - paused" when paused.
  std::string Title() const;

 private:
  void FreeAll();

  GLWindow& window_;
  std::vector<std::unique_ptr<Effect>> effects_;
  char* script_ = nullptr;
  int time_ = 0;
  int end_ = 0;
  int maxLayer_ = 0;
  bool paused_ = false;
};
