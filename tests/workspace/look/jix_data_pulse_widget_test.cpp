#include "workspace/look/jix_data_pulse_widget.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/manual_scheduler.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixDataPulseWidget, SaysWhetherDataIsArriving) {
  platform::FakeClock clock;
  platform::ManualScheduler scheduler(clock);
  JixDataPulseWidget pulse(scheduler);
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(pulse, "等待資料", &problem)) << problem;

  // The first event rendered is where the dot starts; only the second is news and flashes.
  pulse.render({.active = true, .event = "round-1"});
  EXPECT_EQ(scheduler.advanceMs(800), 0u);
  pulse.render({.active = true, .event = "round-2"});
  EXPECT_TRUE(test::hasAccessibleLabel(pulse, "資料更新", &problem)) << problem;
  EXPECT_EQ(scheduler.advanceMs(800), 1u);
}

}  // namespace
}  // namespace jix
