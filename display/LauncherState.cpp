#include "display/LauncherState.h"

#include <cstdint>

#include "platform/Random.h"
#include "resources/Image.h"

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
  if (index < 0 || index >= kLauncherPictureCount) return nullptr;
  return launcher.pictures[index];
}

bool IsOver(const Image* picture, int x, int y, int mx, int my) {
  if (!picture) return false;
  return x <= mx && mx <= x + picture->Width() && y <= my && my <= y + picture->Height();
}

}  // namespace

const Image* CheckBoxPicture(const Launcher& launcher, int box) {
  return PictureAt(launcher, launcher.checkBoxes[box].state);
}

const Image* ButtonPicture(const Launcher& launcher, int button) {
  return PictureAt(launcher, kFirstButtonPicture + 2 * button + launcher.buttons[button].state);
}

void LauncherMouseMove(Launcher& launcher, int mx, int my) {
  for (int i = 0; i < kLauncherCheckBoxCount; ++i) {
    LauncherCheckBox& box = launcher.checkBoxes[i];
    if (IsOver(CheckBoxPicture(launcher, i), box.x, box.y, mx, my)) {
      if (box.state == kCheckOn) box.state = kCheckOnHover;
      if (box.state == kCheckOff) box.state = kCheckOffHover;
      box.hover = 1;
    } else if (box.hover) {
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
  const int mx = launcher.mouseX, my = launcher.mouseY;
  for (int i = 0; i < kLauncherCheckBoxCount; ++i) {
    LauncherCheckBox& box = launcher.checkBoxes[i];
    if (!IsOver(CheckBoxPicture(launcher, i), box.x, box.y, mx, my)) continue;
    if (box.state == kCheckOnHover)
      box.state = kCheckOffHover;
    else if (box.state == kCheckOffHover)
      box.state = kCheckOnHover;
  }
  for (int i = 0; i < kLauncherButtonCount; ++i) {
    LauncherButton& button = launcher.buttons[i];
    if (!IsOver(ButtonPicture(launcher, i), button.x, button.y, mx, my)) continue;
    switch (button.action) {
      case kActionCancel:
        launcher.closing = true;  // the result stays "cancel"
        break;
      case kActionStart:
        launcher.start = true;
        launcher.closing = true;
        return;
      case kActionMakersPage:
        launcher.openMakersPage = true;
        launcher.closing = true;
        return;
    }
  }
}

int LauncherFullscreen(const Launcher& launcher) {
  int state = launcher.checkBoxes[0].state;
  return state == kCheckOn || state == kCheckOnHover ? 1 : 0;
}

int LauncherColorDepth(const Launcher& launcher) {
  int state = launcher.checkBoxes[1].state;
  return state == kCheckOn || state == kCheckOnHover ? 32 : 16;
}

std::vector<Sparkle> MakeSparkles(int width, int height) {
  std::vector<Sparkle> sparkles(kSparkleCount);
  for (Sparkle& sparkle : sparkles) {
    sparkle.x = static_cast<float>(Rand() % width);
    sparkle.y = static_cast<float>(Rand() % height);
    sparkle.speed = static_cast<float>(Rand() % kSparkleSpeedSteps) * kOneOver1337 * 2;
  }
  return sparkles;
}

void MoveSparkle(Sparkle& sparkle, int width) {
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
  int64_t last = static_cast<int64_t>(width) * height - 1;
  if (index < 0) return 0;
  if (index > static_cast<double>(last)) return static_cast<int>(last);
  return static_cast<int>(index);
}

bool AnimationStepDue(AnimationClock& clock, int nowMs, int* sleepMs) {
  if (!clock.started) {
    clock.started = true;
    clock.lastStepMs = nowMs;
  }
  int passed = nowMs - clock.lastStepMs;
  if (passed <= kAnimationStepMs) {
    // Sleeping the time passed so far lets the wait grow towards the next
    // step; at least 1 ms, so the loop never spins.
    *sleepMs = passed < 1 ? 1 : passed;
    return false;
  }
  clock.lastStepMs = nowMs;
  *sleepMs = 0;
  return true;
}
