// The per-event walk of Load: one event per call, in list order, with the
// progress the loading screen shows.
#include <gtest/gtest.h>

#include <vector>

#include "core/EventLoader.h"

namespace {

// A list of count events linked in order.
std::vector<EffectEvent> Chain(int count) {
  std::vector<EffectEvent> events(count);
  for (int k = 0; k + 1 < count; ++k) events[k].next = &events[k + 1];
  return events;
}

TEST(EventLoader, HandsOutEachEventOnceWithItsShareOfProgress) {
  std::vector<EffectEvent> events = Chain(4);
  EventLoader loader;
  const float expected[] = {0.25f, 0.5f, 0.75f, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(loader.Next(&events[0]), &events[k]);
    EXPECT_FLOAT_EQ(loader.Progress(), expected[k]);
  }
  EXPECT_EQ(loader.Next(&events[0]), nullptr);
  EXPECT_FLOAT_EQ(loader.Progress(), 1);
}

TEST(EventLoader, NoEventsIsDoneAtOnce) {
  EventLoader loader;
  EXPECT_EQ(loader.Next(nullptr), nullptr);
  EXPECT_FLOAT_EQ(loader.Progress(), 1);
}

TEST(EventLoader, ResetStartsOverFromTheHead) {
  std::vector<EffectEvent> events = Chain(2);
  EventLoader loader;
  loader.Next(&events[0]);
  loader.Next(&events[0]);
  loader.Reset();
  EXPECT_EQ(loader.Next(&events[0]), &events[0]);
  EXPECT_FLOAT_EQ(loader.Progress(), 0.5f);
}

}  // namespace
