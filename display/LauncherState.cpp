/*
 * Holds the launcher's answers to mouse and keyboard as plain state changes, with no drawing.
 * Mouse moves store the position and set hover states, which a later click relies on; keys work
 * through the focus instead and need no hover. Both end in PressButton for the buttons, which sets
 * the result flags that the owner of the Launcher reads. A control whose current picture is null
 * is neither hit by the mouse nor reached by the focus. The sparkles and the animation clock are
 * separate from that state and are passed in by the caller.
 */
#include "display/LauncherState.h"

#include <cstdint>

#include "platform/Random.h"
#include "resources/Image.h"

// The order is part of the logic: entries 0 to 3 are indexed by LauncherCheckState, and from 4 on
// each button has a pair, normal then highlighted, in the order of Launcher::buttons.
const char* const kLauncherPictureNames[kLauncherPictureCount] = {
    "launch_checkbox.jpg", "launch_checkbox_inv.jpg", "launch_checkbox_vid.jpg", "launch_checkbox_vid_inv.jpg",
    "launch_start.jpg",    "launch_start_inv.jpg",    "launch_cancel.jpg",       "launch_cancel_inv.jpg",
    "launch_corvo.jpg",    "launch_corvo_inv.jpg",
};
const char kLauncherBackdropName[] = "launch_bg.jpg";

namespace {

constexpr int kFirstButtonPicture = 4;
constexpr int kSparkleSpeedSteps = 1337;
constexpr float kOneOver1337 = 0.00074794318f;

const Image* PictureAt(const Launcher& launcher, int index) {
  // An index out of range counts as a missing picture, so callers have one null case to handle.
  if (index < 0 || index >= kLauncherPictureCount) return nullptr;
  return launcher.pictures[index];
}

bool IsOver(const Image* picture, int x, int y, int mx, int my) {
  if (!picture) return false;
  // With both edges inclusive, a picture 20 wide at x 366 is hit from 366 to 386, which is 21
  // columns.
  return x <= mx && mx <= x + picture->Width() && y <= my && my <= y + picture->Height();
}

bool IsCheckBox(LauncherControl control) {
  // None is -1 and would pass the comparison alone, so it is ruled out first.
  return control != LauncherControl::None && static_cast<int>(control) < kLauncherCheckBoxCount;
}
int CheckBoxOf(LauncherControl control) { return static_cast<int>(control); }
int ButtonOf(LauncherControl control) { return static_cast<int>(control) - kLauncherCheckBoxCount; }

// A control the focus may land on: one that is drawn.
bool Focusable(const Launcher& launcher, LauncherControl control) {
  // Expects a real control, as the entries of kLauncherFocusOrder are; None would become button -3
  // and index outside the array.
  if (IsCheckBox(control)) return CheckBoxPicture(launcher, CheckBoxOf(control)) != nullptr;
  return ButtonPicture(launcher, ButtonOf(control)) != nullptr;
}

// Each state with its highlighted twin: on and off, normal and hovered.
int HighlightedCheckState(int state) {
  if (state == kCheckOn) return kCheckOnHover;
  if (state == kCheckOff) return kCheckOffHover;
  return state;
}

int ToggledCheckState(int state) {
  // Keeps the hover half of the state, so a box toggled by key under the mouse still returns to
  // its normal picture when the mouse leaves.
  switch (state) {
    case kCheckOn: return kCheckOff;
    case kCheckOnHover: return kCheckOffHover;
    case kCheckOff: return kCheckOn;
    case kCheckOffHover: return kCheckOnHover;
  }
  return state;
}

// What a button does when pressed, by the mouse or the keyboard.
void PressButton(Launcher& launcher, int button) {
  // The makers' page leaves start false, so it also counts as a cancel. An action not listed
  // changes nothing.
  switch (launcher.buttons[button].action) {
    case kActionCancel:
      launcher.closing = true;  // the result stays "cancel"
      break;
    case kActionStart:
      launcher.start = true;
      launcher.closing = true;
      break;
    case kActionMakersPage:
      launcher.openMakersPage = true;
      launcher.closing = true;
      break;
  }
}

void MoveFocus(Launcher& launcher, int step) {
  int at = -1;
  for (int i = 0; i < kLauncherControlCount; ++i)
    if (kLauncherFocusOrder[i] == launcher.focus) at = i;
  // From no focus, one step forwards is the first control, backwards the last.
  if (at < 0) at = step > 0 ? kLauncherControlCount - 1 : 0;
  // One full round at most: the last try is the focused control itself, and if no control has a
  // picture the focus stays as it was.
  for (int tried = 0; tried < kLauncherControlCount; ++tried) {
    // Adding the count keeps the remainder from going negative: from place 0, a step of -1 gives
    // (0 - 1 + 5) % 5 = 4. This holds for steps of 1 or -1.
    at = (at + step + kLauncherControlCount) % kLauncherControlCount;
    if (Focusable(launcher, kLauncherFocusOrder[at])) {
      launcher.focus = kLauncherFocusOrder[at];
      return;
    }
  }
}

}  // namespace

const Image* CheckBoxPicture(const Launcher& launcher, int box) {
  return PictureAt(launcher, launcher.checkBoxes[box].state);
}

const Image* ButtonPicture(const Launcher& launcher, int button) {
  // Cancel is button 1, so under the mouse it shows 4 + 2 + 1 = 7, "launch_cancel_inv.jpg".
  return PictureAt(launcher, kFirstButtonPicture + 2 * button + launcher.buttons[button].state);
}

const Image* DrawnCheckBoxPicture(const Launcher& launcher, int box) {
  const Image* shown = CheckBoxPicture(launcher, box);
  // A control missing its current picture stays undrawn even if the highlighted one exists, in
  // step with the hit test and Focusable.
  if (!shown || launcher.focus != static_cast<LauncherControl>(box)) return shown;
  const Image* highlighted = PictureAt(launcher, HighlightedCheckState(launcher.checkBoxes[box].state));
  return highlighted ? highlighted : shown;
}

const Image* DrawnButtonPicture(const Launcher& launcher, int button) {
  const Image* shown = ButtonPicture(launcher, button);
  if (!shown || launcher.focus != static_cast<LauncherControl>(kLauncherCheckBoxCount + button)) return shown;
  const Image* highlighted = PictureAt(launcher, kFirstButtonPicture + 2 * button + 1);
  return highlighted ? highlighted : shown;
}

// The outputs count only on true: with no focus none is written, and with a missing picture x and
// y are written but not the size.
bool FocusedControlBounds(const Launcher& launcher, int* x, int* y, int* width, int* height) {
  const LauncherControl focus = launcher.focus;
  if (focus == LauncherControl::None) return false;
  const Image* picture;
  if (IsCheckBox(focus)) {
    const LauncherCheckBox& box = launcher.checkBoxes[CheckBoxOf(focus)];
    // Measures the picture as drawn, which may be the highlighted one, so that the ring fits what
    // is on the surface.
    picture = DrawnCheckBoxPicture(launcher, CheckBoxOf(focus));
    *x = box.x;
    *y = box.y;
  } else {
    const LauncherButton& button = launcher.buttons[ButtonOf(focus)];
    picture = DrawnButtonPicture(launcher, ButtonOf(focus));
    *x = button.x;
    *y = button.y;
  }
  if (!picture) return false;
  *width = picture->Width();
  *height = picture->Height();
  return true;
}

void LauncherMouseMove(Launcher& launcher, int mx, int my) {
  for (int i = 0; i < kLauncherCheckBoxCount; ++i) {
    LauncherCheckBox& box = launcher.checkBoxes[i];
    // Tested against the picture shown before this move, so a hover picture of another size shifts
    // the edge for the next one.
    if (IsOver(CheckBoxPicture(launcher, i), box.x, box.y, mx, my)) {
      if (box.state == kCheckOn) box.state = kCheckOnHover;
      if (box.state == kCheckOff) box.state = kCheckOffHover;
      box.hover = 1;
    } else if (box.hover) {
      // Reached on the move that leaves the box. The on or off half is kept, whatever clicks or
      // keys did meanwhile.
      if (box.state == kCheckOnHover) box.state = kCheckOn;
      if (box.state == kCheckOffHover) box.state = kCheckOff;
      box.hover = 0;
    }
  }
  for (int i = 0; i < kLauncherButtonCount; ++i) {
    LauncherButton& button = launcher.buttons[i];
    if (IsOver(ButtonPicture(launcher, i), button.x, button.y, mx, my)) {
      if (button.state == 0) button.state = 1;
      button.hover = 1;
    } else if (button.hover) {
      button.state = 0;
      button.hover = 0;
    }
  }
  launcher.mouseX = mx;
  launcher.mouseY = my;
}

void LauncherLeftButtonDown(Launcher& launcher, int clickCount) {
  if (clickCount % 2 == 0) return;
  // A press carries no position of its own; until the first move this is (0, 0).
  const int mx = launcher.mouseX, my = launcher.mouseY;
  for (int i = 0; i < kLauncherCheckBoxCount; ++i) {
    LauncherCheckBox& box = launcher.checkBoxes[i];
    if (!IsOver(CheckBoxPicture(launcher, i), box.x, box.y, mx, my)) continue;
    // The else matters: two separate tests would turn the box off and straight on again. A box in
    // a non-hover state ignores the click.
    if (box.state == kCheckOnHover)
      box.state = kCheckOffHover;
    else if (box.state == kCheckOffHover)
      box.state = kCheckOnHover;
  }
  for (int i = 0; i < kLauncherButtonCount; ++i) {
    LauncherButton& button = launcher.buttons[i];
    if (!IsOver(ButtonPicture(launcher, i), button.x, button.y, mx, my)) continue;
    PressButton(launcher, i);
    // Start and the makers' page end the launcher's answer at once; a
    // cancel lets a button under it that comes later still take the click.
    if (button.action != kActionCancel) return;
  }
}

void LauncherKeyDown(Launcher& launcher, LauncherKey key, bool shift) {
  switch (key) {
    case LauncherKey::Tab:
      MoveFocus(launcher, shift ? -1 : 1);
      break;
    case LauncherKey::Down:
    case LauncherKey::Right:
      MoveFocus(launcher, 1);
      break;
    case LauncherKey::Up:
    case LauncherKey::Left:
      MoveFocus(launcher, -1);
      break;
    case LauncherKey::Space:
    case LauncherKey::Enter: {
      const LauncherControl focus = launcher.focus;
      if (focus == LauncherControl::None) {
        // Goes straight to the button without asking Focusable, so Enter starts even when Start's
        // picture is missing.
        if (key == LauncherKey::Enter) PressButton(launcher, ButtonOf(LauncherControl::StartButton));
      } else if (IsCheckBox(focus)) {
        LauncherCheckBox& box = launcher.checkBoxes[CheckBoxOf(focus)];
        box.state = ToggledCheckState(box.state);
      } else {
        PressButton(launcher, ButtonOf(focus));
      }
      break;
    }
    case LauncherKey::Escape:
      launcher.closing = true;  // the result stays "cancel"
      break;
  }
}

int LauncherFullscreen(const Launcher& launcher) {
  int state = launcher.checkBoxes[0].state;
  // The hover state counts as on too, since the mouse may still be over the box when the choice is
  // read.
  return state == kCheckOn || state == kCheckOnHover ? 1 : 0;
}

int LauncherColorDepth(const Launcher& launcher) {
  int state = launcher.checkBoxes[1].state;
  return state == kCheckOn || state == kCheckOnHover ? 32 : 16;
}

std::vector<Sparkle> MakeSparkles(int width, int height) {
  std::vector<Sparkle> sparkles(kSparkleCount);
  for (Sparkle& sparkle : sparkles) {
    // Three draws per sparkle in this order; changing the order or number gives another pattern
    // from the same random sequence.
    sparkle.x = static_cast<float>(Rand() % width);
    sparkle.y = static_cast<float>(Rand() % height);
    // The largest remainder, 1336, gives about 1.9985, so the speed stays below 2; a remainder of
    // 0 gives a sparkle that stands still.
    sparkle.speed = static_cast<float>(Rand() % kSparkleSpeedSteps) * kOneOver1337 * 2;
  }
  return sparkles;
}

void MoveSparkle(Sparkle& sparkle, int width) {
  // The overshoot is dropped: at width 640, 639.5 plus a speed of 1 restarts at 0, not 0.5. The
  // row never changes.
  sparkle.x += sparkle.speed;
  if (sparkle.x < 0)
    sparkle.x = static_cast<float>(width - 1);
  else if (sparkle.x >= static_cast<float>(width))
    sparkle.x = 0;
}

int SparklePixel(const Sparkle& sparkle, int width, int height) {
  // Worked out in floating point, as the positions are; rounding near the
  // end of a large picture must not step past its last pixel.
  double index = static_cast<double>(static_cast<float>(width) * sparkle.y + sparkle.x);
  // A float holds whole numbers exactly up to 16,777,216, so larger indices may round upwards; the
  // limit is taken in 64-bit integers and applied before the cast. Normally the fraction is just
  // cut: width 640, y 3, x 10.7 gives 1930.
  int64_t last = static_cast<int64_t>(width) * height - 1;
  if (index < 0) return 0;
  if (index > static_cast<double>(last)) return static_cast<int>(last);
  return static_cast<int>(index);
}

bool AnimationStepDue(AnimationClock& clock, int nowMs, int* sleepMs) {
  // The first call starts the clock, so it finds 0 ms passed, asks for a 1 ms sleep and returns
  // false.
  if (!clock.started) {
    clock.started = true;
    clock.lastStepMs = nowMs;
  }
  int passed = nowMs - clock.lastStepMs;
  // Exactly 32 ms is not yet due. With exact sleeps the times passed run 0, 1, 2, 4, 8, 16, 32,
  // 64, and the last is due. A clock that went back also sleeps 1 ms.
  if (passed <= kAnimationStepMs) {
    // Sleeping the time passed so far lets the wait grow towards the next
    // step; at least 1 ms, so the loop never spins.
    *sleepMs = passed < 1 ? 1 : passed;
    return false;
  }
  // Counts from now, not from when the step fell due, so a late step is not followed by a burst to
  // catch up.
  clock.lastStepMs = nowMs;
  *sleepMs = 0;
  return true;
}
