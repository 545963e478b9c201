/*
 * Checks FakeClock, which keeps a wall time in milliseconds and an uptime in nanoseconds, and
 * checks SystemClock. Advancing a FakeClock moves both readings, while setting its wall time moves
 * only the wall time.
 */
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"

#include <gtest/gtest.h>

namespace jix::platform {
namespace {

TEST(FakeClock, AdvancesWallTimeAndUptimeTogether) {
  FakeClock clock(1'000, 5);
  clock.advanceMs(6'000);
  EXPECT_EQ(clock.nowMs(), 7'000);
  // Advancing by 6'000 ms adds 6'000'000'000 ns to the starting uptime of 5.
  EXPECT_EQ(clock.uptimeNs(), 5 + 6'000'000'000LL);
}

TEST(FakeClock, SettingWallTimeLeavesUptimeAlone) {
  FakeClock clock(10'000, 42);
  clock.setWallMs(3'000);
  EXPECT_EQ(clock.nowMs(), 3'000);
  EXPECT_EQ(clock.uptimeNs(), 42);
}

TEST(SystemClock, UptimeNeverGoesBackAndWallTimeIsAfter2020) {
  SystemClock clock;
  const auto first = clock.uptimeNs();
  EXPECT_GE(clock.uptimeNs(), first);
  EXPECT_GT(clock.nowMs(), 1'577'836'800'000LL);
}

}  // namespace
}  // namespace jix::platform
