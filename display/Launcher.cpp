/*
 * Shows the start window and hands back the display settings chosen in it. RunLauncher loads the
 * pictures, lets ShowLauncher run its loop until the Launcher state says closing, then reads the
 * answers from that state. Events only change the state; drawing happens afterwards, once per pass
 * and only if something changed.
 */
#include "display/Launcher.h"

#include <cstdio>
#include <cstdlib>

#include "display/LauncherDrawing.h"
#include "display/LauncherState.h"
#include "platform/Clock.h"
#include "platform/PictureWindow.h"
#include "platform/WebBrowser.h"
#include "resources/Image.h"

const char kDefaultMakersUrl[] = "https://www.pouet.net/search.php?what=quillotrope&type=prod";

// Setting the variable to an empty string keeps RunLauncher from opening a page at all.
const char* MakersUrl() {
  const char* url = std::getenv("Q2_MAKERS_URL");
  return url ? url : kDefaultMakersUrl;
}

namespace {

LauncherKey LauncherKeyOf(PictureWindowKey key) {
  switch (key) {
    case PictureWindowKey::Tab: return LauncherKey::Tab;
    case PictureWindowKey::Up: return LauncherKey::Up;
    case PictureWindowKey::Down: return LauncherKey::Down;
    case PictureWindowKey::Left: return LauncherKey::Left;
    case PictureWindowKey::Right: return LauncherKey::Right;
    case PictureWindowKey::Space: return LauncherKey::Space;
    case PictureWindowKey::Enter: return LauncherKey::Enter;
  }
  // Reached only by a value outside the enumeration.
  return LauncherKey::Tab;
}

void HandleEvent(Launcher& launcher, const PictureWindowEvent& event) {
  switch (event.kind) {
    case PictureWindowEventKind::Close:
      launcher.closing = true;
      break;
    case PictureWindowEventKind::Escape:
      LauncherKeyDown(launcher, LauncherKey::Escape);
      break;
    case PictureWindowEventKind::Key:
      LauncherKeyDown(launcher, LauncherKeyOf(event.key), event.shift);
      break;
    case PictureWindowEventKind::MouseMove:
      LauncherMouseMove(launcher, event.x, event.y);
      break;
    case PictureWindowEventKind::LeftButtonDown:
      LauncherLeftButtonDown(launcher, event.clicks);
      break;
    case PictureWindowEventKind::Other:
      break;
  }
}

// Shows the window until the user starts, cancels or asks for the makers' page.
void ShowLauncher(Launcher& launcher, const Image& backdrop, PictureWindow* window) {
  PictureSurface surface = PictureWindowSurface(window);
  CopyBackdrop(backdrop, surface);
  std::vector<Sparkle> sparkles = MakeSparkles(backdrop.Width(), backdrop.Height());
  AnimationClock clock;
  FocusRingBounds ring;
  // Makes the first pass draw the controls without waiting for an event.
  bool changed = true;
  while (!launcher.closing) {
    PictureWindowEvent event;
    // Checks closing again after each event, so that input queued behind the closing one has no
    // effect.
    while (!launcher.closing && PollPictureWindowEvent(window, &event)) {
      HandleEvent(launcher, event);
      changed = true;
    }
    if (launcher.closing) break;

    int sleepMs = 0;
    if (AnimationStepDue(clock, ClockMs(), &sleepMs)) {
      StepSparkles(sparkles, backdrop, surface);
      changed = true;
    } else {
      // No step is due yet, so the loop rests instead of spinning.
      SleepMs(sleepMs);
    }
    if (PictureWindowEscapeIsDown()) launcher.closing = true;

    if (changed) {
      // The order matters: the old ring is wiped with the backdrop, the controls are redrawn over
      // the wiped places, and the new ring goes on top. Its bounds are kept for the next wipe.
      EraseFocusRing(ring, backdrop, surface);
      DrawLauncherControls(launcher, surface);
      ring = DrawFocusRing(launcher, surface);
      PresentPictureWindow(window);
      changed = false;
    }
  }
}

}  // namespace

unsigned char RunLauncher(const char* title, int* fullscreen, int* colorDepth) {
  Launcher launcher;
  Image* backdrop = LoadImage(kLauncherBackdropName, 1);
  // The backdrop sets the window's size, so without a usable one the launcher is skipped and
  // counts as started, fullscreen at 32 bits.
  if (!backdrop || backdrop->Width() <= 0 || backdrop->Height() <= 0 || !backdrop->Pixels()) {
    ReleaseImage(backdrop);
    *fullscreen = 1;
    *colorDepth = 32;
    return 1;
  }
  Image* pictures[kLauncherPictureCount];
  for (int i = 0; i < kLauncherPictureCount; ++i) {
    pictures[i] = LoadImage(kLauncherPictureNames[i], 1);
    // An empty picture is treated like a missing one: its slot becomes null.
    if (pictures[i] && (pictures[i]->Width() <= 0 || pictures[i]->Height() <= 0)) {
      ReleaseImage(pictures[i]);
      pictures[i] = nullptr;
    }
    // The launcher shares these pointers; the local array releases them once the window is closed.
    launcher.pictures[i] = pictures[i];
  }

  const char* reason = "";
  PictureWindow* window = OpenPictureWindow(title, backdrop->Width(), backdrop->Height(), &reason);
  if (window) {
    ShowLauncher(launcher, *backdrop, window);
    ClosePictureWindow(window);
  } else {
    // Nobody can answer it: go on with its defaults.
    std::fprintf(stderr, "launcher: not shown (%s)\n", reason);
    // Without this, a window that cannot open would count as a cancel.
    launcher.start = true;
  }

  *fullscreen = LauncherFullscreen(launcher);
  *colorDepth = LauncherColorDepth(launcher);
  for (Image* picture : pictures) ReleaseImage(picture);
  ReleaseImage(backdrop);

  if (launcher.openMakersPage && *MakersUrl()) OpenInWebBrowser(MakersUrl());
  // 0 means the user did not start, and GLWindow then quits without opening a display.
  return launcher.start ? 1 : 0;
}
