/*
 * Checks CoalescedRedraw against a ManualScheduler driven by a FakeClock. Repeated request() calls
 * merge into one callback on the next zero-delay turn. flush() runs a pending redraw at once, and
 * destruction drops it. Every test counts callback runs in redraws_.
 */
#include "platform/coalesced_redraw.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::platform {
namespace {

class CoalescedRedrawTest : public testing::Test {
 protected:
  FakeClock clock_;
  ManualScheduler scheduler_{clock_};
  int redraws_ = 0;
};

TEST_F(CoalescedRedrawTest, ManyRequestsInOneTurnRedrawOnceOnTheNextTurn) {
  CoalescedRedraw redraw(scheduler_, [this] { ++redraws_; });
  redraw.request();
  redraw.request();
  redraw.request();
  EXPECT_EQ(redraws_, 0);
  EXPECT_TRUE(redraw.pending());
  scheduler_.advanceMs(0);
  EXPECT_EQ(redraws_, 1);
  EXPECT_FALSE(redraw.pending());
}

TEST_F(CoalescedRedrawTest, ARequestMadeDuringTheRedrawGetsItsOwnTurn) {
  std::unique_ptr<CoalescedRedraw> redraw;
  redraw = std::make_unique<CoalescedRedraw>(scheduler_, [&] {
    // The request made inside the callback must schedule a turn of its own, so only the second
    // advanceMs(0) runs it. The unique_ptr lets the lambda reach the object it is passed to.
    if (++redraws_ == 1) redraw->request();
  });
  redraw->request();
  scheduler_.advanceMs(0);
  scheduler_.advanceMs(0);
  EXPECT_EQ(redraws_, 2);
}

TEST_F(CoalescedRedrawTest, FlushRunsAPendingRedrawAtOnceAndOnlyThen) {
  CoalescedRedraw redraw(scheduler_, [this] { ++redraws_; });
  redraw.flush();
  EXPECT_EQ(redraws_, 0);
  redraw.request();
  redraw.flush();
  EXPECT_EQ(redraws_, 1);
  scheduler_.advanceMs(0);
  // flush cleared the pending redraw, so the turn it had scheduled does nothing.
  EXPECT_EQ(redraws_, 1);
}

TEST_F(CoalescedRedrawTest, DestroyingItDropsThePendingRedraw) {
  {
    CoalescedRedraw redraw(scheduler_, [this] { ++redraws_; });
    redraw.request();
  }
  scheduler_.advanceMs(0);
  EXPECT_EQ(redraws_, 0);
}

}  // namespace
}  // namespace jix::platform
