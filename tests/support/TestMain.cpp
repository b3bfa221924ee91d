// The test programs' main: GoogleTest's, with the state that a case finds
// at the start of a process of its own restored before every case, since
// the cases of a program share one process (q2_test in tests/CMakeLists.txt):
// the random generator's sequence, the effect registry and the effects'
// own state.
#include <gtest/gtest.h>

#include "core/Effect.h"
#include "effects/Puke.h"
#include "effects/SlipkornOfADown.h"
#include "effects/beats.h"
#include "effects/color.h"
#include "effects/death.h"
#include "effects/dots.h"
#include "effects/layer.h"
#include "effects/origami.h"
#include "effects/shapes.h"
#include "effects/sphere.h"
#include "effects/tunel.h"
#include "platform/Random.h"

namespace {

class FreshStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    Srand(1);
    ClearRegistry();
    ResetBeatsState();
    ResetColorState();
    ResetLayerState();
    ResetSlipkornOfADownState();
    ResetPukeState();
    ResetOrigamiState();
    ResetDotsState();
    ResetDeathState();
    ResetSphereState();
    ResetTunelState();
    ResetShapesState();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
  return RUN_ALL_TESTS();
}
