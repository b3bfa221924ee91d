#pragma once
// The program's one window, with a double-buffered OpenGL context. Frames
// are drawn 640 × 480 into an offscreen target (display/OffscreenTarget.h)
// and presented scaled to fit the window with the aspect kept and black
// bars. The window opens 640 × 480, borderless at the top left, and may be
// resized; fullscreen covers the screen in the desktop's own mode, or, with
// the mode switch asked for, switches the display to 640 × 480. Buffer
// swaps wait for the screen's refresh unless vsync is turned off. It
// presents frames and handles the control keys: Escape quits, Space takes a
// screenshot, Alt+Enter toggles fullscreen. When asked, it also collects
// the authoring keys for the edit mode.
#include <string>
#include <vector>

#include "display/OffscreenTarget.h"
#include "display/RenderScale.h"
#include "platform/PlatformWindow.h"

// What the launcher lets the user choose.
struct DisplayChoice {
  int fullscreen = 1;
  int colorDepth = 32;
};

// The size of the screenshots: the 640 × 480 picture (a frame drawn at a
// larger scale reduced to it), or the frame as drawn.
enum class ScreenshotSize { Picture, Native };

// How frames reach the screen; options, not offered by the launcher.
struct PresentationChoice {
  // Fullscreen switches the display to an exact 640 × 480 mode instead of
  // scaling the picture to the desktop's mode.
  bool modeSwitch = false;
  bool vsync = true;
  // When vsync is wanted but the driver refuses it (a software driver, a
  // virtual screen), PumpFrame waits so that frames come no faster than
  // the screen's refresh (kUnknownRefreshHz where the screen does not say),
  // instead of drawing flat out, on a whole processor, frames nobody sees.
  // The waits are SleepMs, so a manual clock moves on by them. The
  // program's own window sets it; tests and q2capture draw unpaced.
  bool paceWithoutVsync = false;
  // Frames drawn into the offscreen target (and shown scaled), else straight
  // into the window, which then has to stay 640 × 480. Mesa draws a few
  // edge pixels of points and lines differently in the two (up to a few
  // hundred of a frame's 307200 on the default timeline): q2capture draws
  // into its hidden window to keep its frames what they always were.
  bool offscreenTarget = true;
  // The render scale asked for, 1..4, or kAutoRenderScale. Scales above 1
  // need the offscreen target.
  int scale = kAutoRenderScale;
  // Auto follows the window's size even on a software rasterizer, where it
  // otherwise stays 1: for the tests that watch the choice change on Mesa.
  bool autoScaleOnSoftware = false;
  ScreenshotSize screenshotSize = ScreenshotSize::Picture;
  // OpenGL ES 3.0, which every drawing needs; the desktop compatibility
  // context is for the tests that compare with OpenGL 1.1's fixed pipeline.
  GLContextKind context = GLContextKind::OpenGLES30;
};

class GLWindow {
 public:
  // Without a choice the launcher (display/Launcher.h) asks the user first;
  // when it is cancelled quit is set and no display opens. With a choice
  // given the launcher is skipped and the choice taken as is.
  GLWindow(const char* title, int screenshotsEnabled, const DisplayChoice* choice = nullptr,
           const PresentationChoice& presentation = PresentationChoice());
  ~GLWindow();
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  // Presents the frame drawn since the last call and handles pending events.
  // With the scale asked for as auto, a drawable whose size changed since
  // the scale was chosen has it chosen again afterwards: the next frame is
  // drawn at the new scale, into a new target (see TargetsMade), and the
  // presentation line, changed, is printed again (once the window is open:
  // a change while it opens is in the line its opener prints).
  void PumpFrame();
  // PumpFrame for a frame held (nothing drawn since the last call): where
  // the window goes on showing the picture presented last by itself (a
  // page's canvas) and it is still the target's, only waits for the next
  // refresh, so that a paused picture costs no present either; elsewhere
  // it is PumpFrame.
  void PumpHeldFrame();
  // Handles pending events only: the window goes on showing what it showed,
  // and a frame drawn meanwhile waits for the next PumpFrame.
  void PumpEvents();
  // Releases the context, restores the desktop mode, sets quit, shows the cursor.
  void Shutdown();
  // Replaces the title bar's text.
  void SetTitle(const char* text);
  // Reads the picture the window shows on the screen now as rgbWidth ×
  // rgbHeight RGB rows, bottom row first (a picture shown at another size is
  // resampled to it); false where the window system cannot tell.
  bool ReadShownPicture(unsigned char* rgb, int rgbWidth = 640, int rgbHeight = 480);
  // Where the picture is shown in the window now.
  PictureRect ShownPictureRect();
  // True when PumpFrame can show the frame drawn last again, undrawn: it is
  // kept in the offscreen target. Drawn straight into the window, a frame
  // is gone once presented.
  bool KeepsDrawnFrame() const { return target_.Active(); }
  // Counts the offscreen targets made: a frame drawn while the count was
  // another is gone with its target, and must be drawn again to be shown.
  int TargetsMade() const { return targetsMade_; }
  // How frames reach the screen, for the line after the display line, e.g.
  // "Presentation: fullscreen in the desktop's mode, scaled with the aspect
  // kept, vsync adaptive, scale 2 (window 1920 x 1080)"; paced frames add
  // ", paced to 60 Hz" after the vsync.
  std::string PresentationLine() const;

  // When set, PumpFrame appends the authoring keys pressed (P, R, Home,
  // Left, Right) to authoringKeys for the edit mode to take; otherwise they
  // are ignored, as every other key.
  bool collectAuthoringKeys = false;
  std::vector<PlatformEventKind> authoringKeys;

  bool quit = false;
  // The picture's size; the frame is drawn scale times larger each way.
  int width = 640;
  int height = 480;
  int scale = 1;
  // Why that scale: see ChooseRenderScale.
  std::string scaleReason = "scale 1";
  int FrameWidth() const { return width * scale; }
  int FrameHeight() const { return height * scale; }
  int colorDepth = 32;
  bool fullscreen = true;
  // What the launcher or the caller asked for, even where the switch to a
  // 640 × 480 mode was refused and the display stayed in a window.
  bool askedFullscreen = true;
  PresentationChoice presentation;
  // What the driver took: see SetPlatformVsync.
  VsyncChoice vsync = VsyncChoice::Off;
  // The frame rate PumpFrame holds to when it paces frames, else 0.
  int pacedHz = 0;
  int screenshotsEnabled = 0;
  const char* title = nullptr;
  // Set with quit when no window or OpenGL context could be made.
  bool failed = false;

 private:
  int CreateContext();
  void ChooseScaleAndTarget();
  void MakeTarget(ScaleChoice choice);
  void FollowDrawableSize();
  void EnterFullscreen();
  void LeaveFullscreen();
  void ToggleFullscreen();
  void ReportFailure(const char* text);
  // False when the window is closing.
  bool HandleEvents();
  void PresentAndSwap();
  void PaceFrame();

  PlatformWindow* platform_ = nullptr;
  bool hasContext_ = false;
  bool drawOpen_ = false;  // the drawing layer (display/draw/Draw.h) runs on the context
  std::string contextVersion_;  // GL_VERSION, e.g. "OpenGL ES 3.2 Mesa 22.3.6"
  std::string renderer_;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  OffscreenTarget target_;
  int targetsMade_ = 0;
  int chosenForWidth_ = 0;  // the drawable's size when the scale was chosen
  int chosenForHeight_ = 0;
  bool printsScaleChanges_ = false;  // set once the window is open
  double nextFrameMs_ = -1;  // when pacing: the earliest time of the next present
  // The window shows the target's picture as the last present left it (no
  // size changed since): a held frame need not be presented again.
  bool showsTarget_ = false;
};

// The refresh rate that paced frames keep to where the screen does not say.
constexpr int kUnknownRefreshHz = 60;

// Names the choice as the presentation line says it: "adaptive", "on", "off".
const char* VsyncName(VsyncChoice choice);

// The state every effect may assume at start: viewport, matrices, depth
// test, texturing, blend function, cull face, colours; clears the buffers.
void SetDefaultGLState(int width, int height);

// Screen space: (0, 0) at the top left to (640, 480) at the bottom right,
// whatever the window's real size; leaves the model-view matrix current.
void Set2DProjection();
