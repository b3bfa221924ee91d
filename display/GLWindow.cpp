/*
 * Opens the window, makes its OpenGL context and carries drawn frames to the screen. The
 * constructor leads through CreateContext, which picks a render scale and target before the
 * drawing layer opens; failing to get the window, the context or the drawing layer sets quit and
 * failed. From then on PumpFrame does the regular work: it flushes the drawing, handles events,
 * scales the target into the window, swaps, then follows a changed window size and paces. Shutdown
 * closes the drawing layer and the target before it releases the context, and the destructor
 * closes the window itself.
 */
#include "display/GLWindow.h"

#include "display/draw/GLES3.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "display/Launcher.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "platform/Clock.h"
#include "platform/PlatformWindow.h"

// May return early with quit set, after a cancelled launcher or a failed window, so a caller has
// to look at quit before drawing.
GLWindow::GLWindow(const char* windowTitle, int screenshots, const DisplayChoice* choice,
                   const PresentationChoice& presentationChoice) {
  title = windowTitle;
  presentation = presentationChoice;
  screenshotsEnabled = screenshots;
  if (choice) {
    fullscreen = choice->fullscreen;
    askedFullscreen = fullscreen;
    colorDepth = choice->colorDepth;
  } else {
    int launcherFullscreen = 1;
    if (!RunLauncher(title, &launcherFullscreen, &colorDepth)) {
      quit = true;  // cancelled: no display
      return;
    }
    fullscreen = launcherFullscreen != 0;
    askedFullscreen = fullscreen;
  }

  PlatformStatus status = PlatformStatus::Ok;
  platform_ = OpenPlatformWindow(title, width, height, &status);
  if (!platform_) {
    ReportFailure(status == PlatformStatus::NoDisplay
                      ? "no display: cannot open the 640 x 480 OpenGL window (is DISPLAY set?)"
                      : "pixelformat");
    return;
  }
  if (fullscreen)
    EnterFullscreen();
  else
    LeaveFullscreen();
  // There is no context yet, so this only handles the events that opening the window brought; a
  // close among them sets quit.
  PumpFrame();
  CreateContext();
  // Whoever opened the window says how it presents; from now on a new
  // scale is said here.
  printsScaleChanges_ = true;
}

GLWindow::~GLWindow() {
  ClosePlatformWindow(platform_);
  platform_ = nullptr;
}

void GLWindow::ReportFailure(const char* text) {
  ShowPlatformError(platform_, text, "Error");
  quit = true;
  failed = true;
}

// Returns 0, or -1 after ReportFailure. The context comes first because the driver strings, the
// target and the drawing layer all need it.
int GLWindow::CreateContext() {
  PlatformStatus status = CreatePlatformGLContext(platform_, presentation.context);
  if (status != PlatformStatus::Ok) {
    ReportFailure(presentation.context == GLContextKind::OpenGLES30
                      ? "rendering context (no OpenGL ES 3.0 context could be made, and the drawing needs one)"
                      : "rendering context");
    return -1;
  }
  hasContext_ = true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  contextVersion_ = version ? version : "unknown OpenGL";
  vsync = SetPlatformVsync(platform_, presentation.vsync);
  // Pacing stands in only for a vsync that was wanted and refused. A reported 75 Hz is kept as 75;
  // an unknown rate, 0 or less, becomes 60.
  if (presentation.vsync && presentation.paceWithoutVsync && vsync == VsyncChoice::Off) {
    int refresh = PlatformRefreshRate(platform_);
    pacedHz = refresh > 0 ? refresh : kUnknownRefreshHz;
  }
  ChooseScaleAndTarget();
  if (!draw::Open()) {
    ReportFailure("drawing layer");
    return -1;
  }
  drawOpen_ = true;
  ShowPlatformWindow(platform_);
  SetPlatformCursorVisible(!fullscreen);
  SetDefaultGLState(FrameWidth(), FrameHeight());
  // Presents the cleared buffers as the first picture. Showing the window may have changed its
  // size, in which case the scale is chosen again here, silently, as printsScaleChanges_ is still
  // false.
  PumpFrame();
  return 0;
}

void GLWindow::ChooseScaleAndTarget() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Kept as a copy, because FollowDrawableSize needs the name again for later choices.
  renderer_ = renderer ? renderer : "";
  GetPlatformDrawableSize(platform_, &chosenForWidth_, &chosenForHeight_);
  MakeTarget(ChooseRenderScale(presentation.scale, chosenForWidth_, chosenForHeight_,
                               presentation.autoScaleOnSoftware ? nullptr : renderer));
}

void GLWindow::MakeTarget(ScaleChoice choice) {
  // A target too large for the driver falls back to scale 1; without
  // framebuffer objects the frames are drawn into the window itself, at
  // its own size.
  bool targetMade = presentation.offscreenTarget &&
                    target_.Create(width * choice.scale, height * choice.scale);
  // For example, a refused target at scale 3 (1920 x 1440) is tried again at 640 x 480. The reason
  // is built before the scale is reset, so that it names the size that failed. At scale 1 there is
  // nothing smaller to try.
  if (!targetMade && choice.scale > 1) {
    choice.reason = "scale 1 (no offscreen target of " + std::to_string(width * choice.scale) + " x " +
                    std::to_string(height * choice.scale) + ")";
    choice.scale = 1;
    targetMade = presentation.offscreenTarget && target_.Create(width, height);
  }
  if (targetMade) ++targetsMade_;
  showsTarget_ = false;  // a new target holds nothing shown yet
  scale = choice.scale;
  scaleReason = choice.reason;
  SetRenderScale(scale);
}

// Called between frames, after the present: the frame shown was drawn at
// the old scale, the next one is drawn at the new.
void GLWindow::FollowDrawableSize() {
  // Only an automatic scale follows the window, and only when frames go through a target that can
  // be replaced.
  if (presentation.scale != kAutoRenderScale || !target_.Active() || !drawOpen_) return;
  int drawableWidth = 0, drawableHeight = 0;
  GetPlatformDrawableSize(platform_, &drawableWidth, &drawableHeight);
  // A minimized window shows nothing: the scale waits for its next size.
  if (drawableWidth <= 0 || drawableHeight <= 0) return;
  if (drawableWidth == chosenForWidth_ && drawableHeight == chosenForHeight_) return;
  // Stored even if the scale turns out the same, so that the next frame returns at the size check
  // above.
  chosenForWidth_ = drawableWidth;
  chosenForHeight_ = drawableHeight;
  ScaleChoice choice = ChooseRenderScale(kAutoRenderScale, drawableWidth, drawableHeight,
                                         presentation.autoScaleOnSoftware ? nullptr : renderer_.c_str());
  // The same scale keeps the target and the frame in it; only the reason is renewed.
  if (choice.scale == scale) {
    scaleReason = choice.reason;
    return;
  }
  int oldScale = scale;
  // Drawing still queued belongs to the old target and has to reach it before its release.
  draw::Flush();
  target_.Release();
  MakeTarget(choice);
  // The new target was bound behind the drawing layer's back; what the
  // effects left set in real pixels follows the scale.
  draw::ForgetGpuState();
  draw::RescalePixelState(oldScale, scale);
  if (!printsScaleChanges_) return;
  std::printf("%s\n", PresentationLine().c_str());
  std::fflush(stdout);
}

void GLWindow::EnterFullscreen() {
  // A refused switch leaves the window as it was, and says so.
  if (presentation.modeSwitch)
    fullscreen = EnterPlatformFullscreen(platform_, width, height, colorDepth);
  else
    fullscreen = EnterPlatformDesktopFullscreen(platform_);
}

void GLWindow::LeaveFullscreen() {
  LeavePlatformFullscreen(platform_, width, height);
  fullscreen = false;
}

void GLWindow::ToggleFullscreen() {
  // The context is detached during the switch and must be attached again before anything is drawn.
  // HandleEvents calls this in the middle of PumpFrame, which goes on to present.
  DetachPlatformGLContext(platform_);
  if (fullscreen)
    LeaveFullscreen();
  else
    EnterFullscreen();
  ShowPlatformWindow(platform_);
  AttachPlatformGLContext(platform_);
}

void GLWindow::PumpFrame() {
  if (!platform_) return;
  if (hasContext_) {
    // Finishes the frame before the events are handled, since one of them may take a screenshot or
    // detach the context.
    draw::Flush();
    glFlush();
  }
  if (!HandleEvents()) return;  // closing: the frame is not presented
  if (!hasContext_) return;
  PresentAndSwap();
}

// Needs no flush, as nothing was drawn. The short way applies only while the window still shows
// the target's picture and the platform can keep it there; pacing holds on both ways.
void GLWindow::PumpHeldFrame() {
  if (!platform_) return;
  if (!HandleEvents()) return;
  if (!hasContext_) return;
  if (showsTarget_ && target_.Active() && WaitKeepingShownPicture(platform_)) {
    PaceFrame();
    return;
  }
  PresentAndSwap();
}

void GLWindow::PresentAndSwap() {
  int windowWidth = 0, windowHeight = 0;
  GetPlatformDrawableSize(platform_, &windowWidth, &windowHeight);
  if (target_.Active()) target_.Present(windowWidth, windowHeight);
  SwapPlatformBuffers(platform_);
  // A drawable resized by the swap (a page's canvas fitted anew) was
  // cleared after the picture reached it.
  showsTarget_ = false;
  if (target_.Active()) {
    int afterWidth = 0, afterHeight = 0;
    GetPlatformDrawableSize(platform_, &afterWidth, &afterHeight);
    // A window that went from 640 x 480 to 800 x 600 during the swap gives false, so the next held
    // frame is presented again.
    showsTarget_ = afterWidth == windowWidth && afterHeight == windowHeight;
  }
  // Has to follow the lines above: a new target made here sets showsTarget_ back to false, and
  // they would overwrite that.
  FollowDrawableSize();
  PaceFrame();
}

void GLWindow::PumpEvents() {
  if (platform_) HandleEvents();
}

// Empties the event queue, except that a close returns at once and leaves the rest unhandled.
bool GLWindow::HandleEvents() {
  PlatformEventKind kind;
  while (PollPlatformEvent(platform_, &kind)) {
    switch (kind) {
      case PlatformEventKind::Close:
        quit = true;
        return false;
      case PlatformEventKind::Escape:
        // Unlike a close, this lets the loop run on, and the current frame is still presented.
        quit = true;
        break;
      case PlatformEventKind::Space:
        if (screenshotsEnabled) TakeScreenshot(*this);
        break;
      case PlatformEventKind::AltEnter:
        ToggleFullscreen();
        break;
      case PlatformEventKind::PauseKey:
      case PlatformEventKind::StepBack:
      case PlatformEventKind::StepForward:
      case PlatformEventKind::SmallStepBack:
      case PlatformEventKind::SmallStepForward:
      case PlatformEventKind::HomeKey:
      case PlatformEventKind::ReloadKey:
        if (collectAuthoringKeys) authoringKeys.push_back(kind);
        break;
      case PlatformEventKind::Other:
        break;
    }
  }
  return true;
}

// Holds presents at least one refresh period apart. A frame that came
// late starts a new period, so slow frames never bring on a burst.
void GLWindow::PaceFrame() {
  if (pacedHz <= 0) return;
  double period = 1000.0 / pacedHz;
  double now = ClockMs();
  if (now < nextFrameMs_) {
    // Rounded up because SleepMs takes whole milliseconds; rounding down would wake before the
    // period is over.
    SleepMs(static_cast<int>(std::ceil(nextFrameMs_ - now)));
    // Counts from the planned time, not from now, so that rounding does not add up. At 60 Hz, a
    // frame at 95 ms planned for 100 sleeps 5 ms and plans the next for about 116.7; one coming at
    // 130 plans 146.7 instead.
    nextFrameMs_ += period;
  } else {
    nextFrameMs_ = now + period;
  }
}

void GLWindow::SetTitle(const char* text) { SetPlatformWindowTitle(platform_, text); }

// Gives a default rectangle without a window, and the plain 640 x 480 corner when frames are drawn
// straight into it.
PictureRect GLWindow::ShownPictureRect() {
  if (!platform_) return PictureRect();
  if (!target_.Active()) return PictureRect{0, 0, width, height};
  int windowWidth = 0, windowHeight = 0;
  GetPlatformDrawableSize(platform_, &windowWidth, &windowHeight);
  return FitPicture(windowWidth, windowHeight, width, height);
}

// Expects room for rgbWidth * rgbHeight * 3 bytes in rgb. A picture shown at exactly that size is
// read straight into it; another size goes through a temporary buffer.
bool GLWindow::ReadShownPicture(unsigned char* rgb, int rgbWidth, int rgbHeight) {
  PictureRect place = ShownPictureRect();
  if (place.width == rgbWidth && place.height == rgbHeight)
    return ReadPlatformWindowPicture(platform_, place.x, place.y, rgbWidth, rgbHeight, rgb);
  if (place.width <= 0 || place.height <= 0) return false;
  std::vector<unsigned char> shown(static_cast<size_t>(place.width) * place.height * 3);
  if (!ReadPlatformWindowPicture(platform_, place.x, place.y, place.width, place.height, shown.data())) return false;
  // The width alone decides: a picture at least as wide as asked is resampled, a narrower one goes
  // through PlacePicture.
  if (place.width >= rgbWidth)
    ResampleRgb(shown.data(), place.width, place.height, rgb, rgbWidth, rgbHeight);
  else
    PlacePicture(shown.data(), place.width, place.height, rgb, rgbWidth, rgbHeight);
  return true;
}

const char* VsyncName(VsyncChoice choice) {
  switch (choice) {
    case VsyncChoice::Adaptive: return "adaptive";
    case VsyncChoice::On: return "on";
    case VsyncChoice::Off: break;
  }
  return "off";
}

// Tells what was reached, not only what was asked: a fullscreen request that ended in a window is
// named as such when the mode switch was wanted.
std::string GLWindow::PresentationLine() const {
  std::string line = "Presentation: ";
  const char* drawing = target_.Active() ? "scaled with the aspect kept" : "drawn straight into the window";
  if (fullscreen && presentation.modeSwitch)
    line += "switched to 640 x 480";
  else if (fullscreen)
    line += std::string("fullscreen in the desktop's mode, ") + drawing;
  else if (askedFullscreen && presentation.modeSwitch)
    line += std::string("no 640 x 480 mode, in a window, ") + drawing;
  else
    line += std::string("in a window, ") + drawing;
  line += std::string(", vsync ") + VsyncName(vsync);
  if (pacedHz > 0) line += ", paced to " + std::to_string(pacedHz) + " Hz";
  return line + ", " + scaleReason + ", " + contextVersion_;
}

// The drawing layer and the target live on the context, so they go before it. Clearing hasContext_
// keeps a later PumpFrame from flushing or presenting.
void GLWindow::Shutdown() {
  if (drawOpen_) draw::Close();
  drawOpen_ = false;
  if (hasContext_) target_.Release();
  ReleasePlatformGLContext(platform_);
  hasContext_ = false;
  if (fullscreen && platform_) LeavePlatformFullscreen(platform_, width, height);
  quit = true;
  SetPlatformCursorVisible(true);
}

// Takes the frame's size, picture times scale, not the window's. At scale 2 that is 1280 x 960,
// which leaves the aspect at 4:3. The model-view matrix is current afterwards.
void SetDefaultGLState(int width, int height) {
  draw::Viewport(0, 0, width, height);
  draw::Scissor(0, 0, width, height);

  draw::MatrixMode(draw::MatrixStack::Texture);
  draw::LoadIdentity();
  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  draw::Perspective(90.0, static_cast<double>(width) / height, 1.0, 20.0);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();

  draw::PolygonMode(draw::Face::FrontAndBack, draw::PolygonFill::Fill);
  draw::Enable(draw::Feature::DepthTest);
  draw::DepthFunction(draw::Compare::LessOrEqual);
  draw::Enable(draw::Feature::Texture2D);
  draw::Disable(draw::Feature::Blend);
  // Set although blending is off, so that an effect need only enable it; the cull face below is
  // prepared in the same way.
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Disable(draw::Feature::CullFace);
  draw::CullFace(draw::Face::Back);

  draw::Color(1, 1, 1, 1);
  draw::ClearColor(0, 0, 0, 0);
  // Comes after ClearColor, whose colour it uses.
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
}

void Set2DProjection() {
  draw::MatrixMode(draw::MatrixStack::Projection);
  draw::LoadIdentity();
  // Bottom is 480 and top 0, which makes y grow downwards. The fixed numbers keep coordinates the
  // same at every render scale.
  draw::Ortho(0, 640, 480, 0, -1, 1);
  draw::MatrixMode(draw::MatrixStack::ModelView);
  draw::LoadIdentity();
}
