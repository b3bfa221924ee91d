#pragma once
// The edit mode's keys, folded: every authoring key pressed since the last
// frame is taken at once, and the jumps among them become one rebuild at
// the time they lead to together (three quick Rights are one jump of 15 s),
// so a burst of keys costs one load and none is lost.
#include <vector>

#include "platform/PlatformWindow.h"

constexpr int kEditStepMs = 5000;       // Left / Right
constexpr int kEditSmallStepMs = 1000;  // with Shift

struct EditKeyPlan {
  bool rebuild = false;      // jump (or reload) to target
  int target = 0;            // ms; never negative, as each jump stops at 0
  bool togglePause = false;  // an odd number of P presses
};

// What the keys, in the order pressed, ask of a session now at `now` ms.
EditKeyPlan FoldEditKeys(const std::vector<PlatformEventKind>& keys, int now);
