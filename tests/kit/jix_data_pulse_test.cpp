/*
 * Tests the flash that marks a new data event on the pulse dot, using a fake clock and a manual
 * scheduler so that timers fire only when a test advances time. The fixture connects a counter to
 * the flash's changed signal and then feeds it one eventless pulse, so each fixture test starts
 * from a dot that has already seen an update. The tests without the fixture check the plain pulse
 * value: its ring for each state, its dot colour, its accessibility labels and the eased ring
 * interpolation.
 */
#include "kit/jix_data_pulse.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix {
namespace {

class JixDataPulseFlashTest : public testing::Test {
 protected:
  JixDataPulseFlashTest() {
    // Every changed signal bumps notifications_, which tests read to count how often the flash
    // state changed.
    connection_ = flash_.changed.connect([this] { ++notifications_; });
    flash_.update(pulse(std::nullopt));  // the dot appears without news
  }

  // Builds a pulse with only active and event set; every other field keeps its default.
  static JixDataPulse pulse(std::optional<std::string> event, bool active = true) {
    return JixDataPulse{.active = active, .event = std::move(event)};
  }

  platform::FakeClock clock_;
  // Members are built in declaration order, so clock_ exists before scheduler_ reads it and
  // scheduler_ before flash_ is given it.
  platform::ManualScheduler scheduler_{clock_};
  JixDataPulseFlash flash_{scheduler_};
  platform::Connection connection_;
  int notifications_ = 0;
};

TEST_F(JixDataPulseFlashTest, FirstEventSeenIsNotNews) {
  // A separate flash, not the fixture's fed one, so round-1 is the very first event it sees and
  // only sets where it starts.
  JixDataPulseFlash fresh(scheduler_);
  fresh.update(pulse("round-1"));
  EXPECT_FALSE(fresh.flash());
}

// The timer boundary is exact: the flash still shows at 799 ms and is gone at 800 ms. The count of
// 2 covers every change since the signal was connected, the update in the constructor included.
TEST_F(JixDataPulseFlashTest, NewEventFlashesForEightHundredMilliseconds) {
  flash_.update(pulse("round-1"));
  EXPECT_TRUE(flash_.flash());
  scheduler_.advanceMs(799);
  EXPECT_TRUE(flash_.flash());
  scheduler_.advanceMs(1);
  EXPECT_FALSE(flash_.flash());
  EXPECT_EQ(notifications_, 2);
}

// An event at 500 ms restarts the 800 ms window, so the flash lasts until 1300 ms: still on at 500
// + 799 = 1299, off at 1300.
TEST_F(JixDataPulseFlashTest, SecondEventRestartsTheFlash) {
  flash_.update(pulse("round-1"));
  scheduler_.advanceMs(500);
  flash_.update(pulse("round-2"));
  scheduler_.advanceMs(799);
  EXPECT_TRUE(flash_.flash());
  scheduler_.advanceMs(1);
  EXPECT_FALSE(flash_.flash());
}

// The same event id after the flash ended stays dark; only a change of event counts as news.
TEST_F(JixDataPulseFlashTest, UnchangedEventDoesNotFlashAgain) {
  flash_.update(pulse("round-1"));
  scheduler_.advanceMs(800);
  flash_.update(pulse("round-1"));
  EXPECT_FALSE(flash_.flash());
}

TEST_F(JixDataPulseFlashTest, EmptyAbsentOrInactiveEventEndsARunningFlashAtOnce) {
  struct Row {
    const char* name;
    JixDataPulse next;
  };
  const Row rows[] = {
      {"empty event", pulse("")},
      {"absent event", pulse(std::nullopt)},
      {"inactive dot", pulse("round-2", false)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts its own flash with round-1 before ending it with that row's pulse.
    flash_.update(pulse("round-1"));
    ASSERT_TRUE(flash_.flash());
    flash_.update(row.next);
    EXPECT_FALSE(flash_.flash());
    // The cancelled timer must not fire later either.
    EXPECT_EQ(scheduler_.advanceMs(1000), 0u);
  }
}

// leaveScreen ends both the visible flash and its pending timer, which the zero count from
// advanceMs shows.
TEST_F(JixDataPulseFlashTest, LeavingTheScreenEndsTheFlash) {
  flash_.update(pulse("round-1"));
  flash_.leaveScreen();
  EXPECT_FALSE(flash_.flash());
  EXPECT_EQ(scheduler_.advanceMs(1000), 0u);
}

// In these rows the ring's first value (0.45 or 0) follows active and flash together, while its
// scale (2.6 or 1) follows flash unless reduceMotion holds it at 1. An inactive dot whose flash is
// still running keeps the grown scale but with a first value of 0.
TEST(JixDataPulse, RingShowsOnlyOnAnActiveFlashingDotAndGrowsOnlyWithMotion) {
  struct Row {
    const char* name;
    bool active;
    bool flash;
    bool reduceMotion;
    JixDataPulse::Ring expected;
  };
  const Row rows[] = {
      {"active and flashing", true, true, false, {0.45, 2.6}},
      {"flashing with reduced motion", true, true, true, {0.45, 1}},
      {"turned inactive while the flash runs out", false, true, false, {0, 2.6}},
      {"at rest", true, false, false, {0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only active is set; the flash and motion state reach the ring as arguments, not from the
    // pulse.
    const JixDataPulse pulse{.active = row.active};
    EXPECT_EQ(pulse.ring(row.flash, row.reduceMotion), row.expected);
  }
}

// The tint is used only while active; an inactive dot falls back to grey, and its label changes
// with it.
TEST(JixDataPulse, InactiveDotIsGreyAndSaysItWaits) {
  const JixDataPulse active{.active = true, .tint = JixColourKey::gold};
  EXPECT_EQ(active.dotColour(), JixColourKey::gold);
  EXPECT_EQ(active.accessibilityLabel(), "資料更新");
  const JixDataPulse inactive{.active = false, .tint = JixColourKey::gold};
  EXPECT_EQ(inactive.dotColour(), JixColourKey::grey);
  EXPECT_EQ(inactive.accessibilityLabel(), "等待資料");
}

TEST(JixDataPulse, RingAnimationEasesOutAndStaysWithinItsEnds) {
  const JixDataPulse::Ring from{0, 1};
  const JixDataPulse::Ring to{0.45, 2.6};
  EXPECT_EQ(JixDataPulse::interpolate(from, to, 0), from);
  EXPECT_EQ(JixDataPulse::interpolate(from, to, 1), to);
  EXPECT_EQ(JixDataPulse::interpolate(from, to, 7), to);
  // Eased out: past the midpoint at half time.
  EXPECT_GT(JixDataPulse::interpolate(from, to, 0.5).scale, 1.8);
}

}  // namespace
}  // namespace jix
