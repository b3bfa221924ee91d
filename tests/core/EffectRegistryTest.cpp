#include <gtest/gtest.h>

#include <climits>

#include "core/Effect.h"
#include "support/RecordingEffect.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearRegistry(); }
  std::vector<RenderCall> log;
};

TEST_F(RegistryTest, FindsEffectsIgnoringCaseInRegistrationOrder) {
  RecordingEffect beats("beats", &log), color("color", &log);
  beats.Init();
  color.Init();
  EXPECT_EQ(RegistryHead(), &beats);
  EXPECT_EQ(beats.next, &color);
  EXPECT_EQ(FindEffect("BEATS"), &beats);
  EXPECT_EQ(FindEffect("Color"), &color);
  EXPECT_EQ(FindEffect("colour"), nullptr);
}

TEST_F(RegistryTest, HighestLayerAndLastEventEnd) {
  RecordingEffect a("a", &log), b("b", &log);
  a.Init();
  b.Init();
  EXPECT_EQ(HighestLayer(), 0);
  EXPECT_EQ(LastEventEnd(), 0);
  a.AddEvent(100, 0, 7, nullptr);     // never active, still counted
  b.AddEvent(5000, -1000, -3, nullptr);  // negative duration and layer
  b.AddEvent(0, 2000, 2, nullptr);
  EXPECT_EQ(HighestLayer(), 7);
  EXPECT_EQ(LastEventEnd(), 4000);
}

TEST_F(RegistryTest, ActiveRule) {
  struct Case {
    int start, duration, t;
    bool active;
  } cases[] = {
      {1000, 500, 999, false}, {1000, 500, 1000, true}, {1000, 500, 1499, true},
      {1000, 500, 1500, false}, {1000, 0, 1000, false}, {1000, -10, 995, false},
  };
  for (const Case& c : cases) {
    EffectEvent event;
    event.start = c.start;
    event.duration = c.duration;
    EXPECT_EQ(event.IsActive(c.t), c.active) << c.start << "+" << c.duration << " at " << c.t;
  }
}

TEST_F(RegistryTest, RendersByLayerThenRegistryThenScriptOrder) {
  RecordingEffect first("first", &log), second("second", &log);
  first.Init();
  second.Init();
  second.AddEvent(0, 100, 0, nullptr);   // second's layer-0 event
  first.AddEvent(0, 100, 2, nullptr);    // first, layer 2
  first.AddEvent(0, 100, 0, nullptr);    // first, layer 0, script order 2
  first.AddEvent(0, 100, 0, nullptr);    // first, layer 0, script order 3
  first.AddEvent(0, 100, -1, nullptr);   // never drawn
  first.AddEvent(60, 100, 0, nullptr);   // not yet active
  second.AddEvent(0, 50, 1, nullptr);    // layer 1

  RenderFrame(50, HighestLayer());

  EffectEvent* f1 = first.events;     // layer 2
  EffectEvent* f2 = f1->next;         // layer 0
  EffectEvent* f3 = f2->next;         // layer 0
  EffectEvent* s1 = second.events;    // layer 0
  EffectEvent* s2 = s1->next;         // layer 1, ends at 50: inactive
  (void)s2;
  std::vector<EffectEvent*> expected = {f2, f3, s1, f1};
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log[i].event, expected[i]) << "call " << i;
    EXPECT_EQ(log[i].t, 50);
  }
}

// Layer numbers up to the end of the int range cost a frame nothing more
// than small ones (the frame would otherwise walk every number in between)
// and keep their ascending order.
TEST_F(RegistryTest, HugeLayersAreDrawnInOrderWithoutWalkingTheGap) {
  RecordingEffect first("first", &log), second("second", &log);
  first.Init();
  second.Init();
  first.AddEvent(0, 100, INT_MAX, nullptr);
  second.AddEvent(0, 100, 2000000000, nullptr);
  first.AddEvent(0, 100, 3, nullptr);
  second.AddEvent(0, 100, INT_MAX, nullptr);

  RenderFrame(10, HighestLayer());

  EffectEvent* f1 = first.events;         // INT_MAX
  EffectEvent* f2 = f1->next;             // 3
  EffectEvent* s1 = second.events;        // 2000000000
  EffectEvent* s2 = s1->next;             // INT_MAX
  std::vector<EffectEvent*> expected = {f2, s1, f1, s2};
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log[i].event, expected[i]) << "call " << i;
}

TEST_F(RegistryTest, EventsNearTheIntLimitsStayActiveAndEndInRange) {
  EffectEvent event;
  event.start = INT_MAX - 10;
  event.duration = 1000;  // its end lies past INT_MAX
  EXPECT_TRUE(event.IsActive(INT_MAX - 1));
  EXPECT_EQ(event.End(), INT_MAX);
  event.start = INT_MIN + 5;
  event.duration = -1000;
  EXPECT_FALSE(event.IsActive(INT_MIN + 5));
  EXPECT_EQ(event.End(), INT_MIN);
}

}  // namespace
