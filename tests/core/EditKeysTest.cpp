// The edit mode's pending keys fold into one plan: the jumps into one
// rebuild at the time they lead to together, each stopping at 0 as a jump
// of its own would, and the pause presses into one toggle or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/EditKeys.h"

namespace {

using K = PlatformEventKind;

struct FoldCase {
  const char* label;
  int now;
  std::vector<K> keys;
  bool rebuild;
  int target;
  bool togglePause;
};
void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.label; }

class FoldEditKeysTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldEditKeysTest, Plan) {
  const FoldCase& c = GetParam();
  EditKeyPlan plan = FoldEditKeys(c.keys, c.now);
  EXPECT_EQ(plan.rebuild, c.rebuild);
  if (c.rebuild) {
    EXPECT_EQ(plan.target, c.target);
  }
  EXPECT_EQ(plan.togglePause, c.togglePause);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FoldEditKeysTest,
    ::testing::Values(
        FoldCase{"noKeys", 20000, {}, false, 0, false},
        FoldCase{"threeRights", 20000, {K::StepForward, K::StepForward, K::StepForward}, true, 35000, false},
        FoldCase{"shiftSteps", 20000, {K::SmallStepForward, K::SmallStepBack, K::SmallStepBack}, true, 19000,
                 false},
        FoldCase{"backPastZeroThenOn", 3000, {K::StepBack, K::StepForward}, true, 5000, false},
        FoldCase{"homeThenRight", 60000, {K::HomeKey, K::StepForward}, true, 5000, false},
        FoldCase{"rightThenHome", 60000, {K::StepForward, K::HomeKey}, true, 0, false},
        FoldCase{"reloadStaysPut", 42000, {K::ReloadKey}, true, 42000, false},
        FoldCase{"reloadAfterJump", 42000, {K::StepBack, K::ReloadKey}, true, 37000, false},
        FoldCase{"pauseAlone", 42000, {K::PauseKey}, false, 0, true},
        FoldCase{"pauseTwiceCancels", 42000, {K::PauseKey, K::StepForward, K::PauseKey}, true, 47000, false},
        FoldCase{"otherKeysIgnored", 42000, {K::Other, K::Space, K::Escape}, false, 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
