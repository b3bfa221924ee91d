#include "app/EditKeys.h"

namespace {

// Each jump stops at 0 on its own, so a step back past 0 and a step
// forward again end at the step, not at 0.
int Step(int from, int delta) {
  int to = from + delta;
  return to < 0 ? 0 : to;
}

}  // namespace

EditKeyPlan FoldEditKeys(const std::vector<PlatformEventKind>& keys, int now) {
  EditKeyPlan plan;
  plan.target = now;
  for (PlatformEventKind key : keys) {
    switch (key) {
      case PlatformEventKind::PauseKey: plan.togglePause = !plan.togglePause; continue;
      case PlatformEventKind::StepBack: plan.target = Step(plan.target, -kEditStepMs); break;
      case PlatformEventKind::StepForward: plan.target = Step(plan.target, kEditStepMs); break;
      case PlatformEventKind::SmallStepBack: plan.target = Step(plan.target, -kEditSmallStepMs); break;
      case PlatformEventKind::SmallStepForward: plan.target = Step(plan.target, kEditSmallStepMs); break;
      case PlatformEventKind::HomeKey: plan.target = 0; break;
      case PlatformEventKind::ReloadKey: break;  // a rebuild where the jumps lead
      default: continue;
    }
    plan.rebuild = true;
  }
  return plan;
}
