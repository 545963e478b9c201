/*
 * Tests for ManualScheduler: post order and turns, posting from other threads, timer order with
 * ties, repeating and nested timers, and cancelling through the handle, including from inside a
 * callback. The fixture starts a FakeClock at kStartMs, and now() reports milliseconds relative to
 * it, so each callback can show the virtual time it fired at.
 */
#include "support/fakes/manual_scheduler.hpp"
#include "support/fakes/fake_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace jix::platform {
namespace {

class ManualSchedulerTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStartMs = 1'700'000'000'000;

  // Milliseconds since the test began, as the clock shows them.
  std::int64_t now() const { return clock_.nowMs() - kStartMs; }

  FakeClock clock_{kStartMs};
  // Declared after clock_, so the scheduler is built after the clock it holds by reference and
  // destroyed before it.
  ManualScheduler scheduler_{clock_};
  std::vector<std::string> events_;
};

TEST_F(ManualSchedulerTest, PostedWorkWaitsForTheLoopAndRunsInOrder) {
  scheduler_.post([&] { events_.push_back("a"); });
  scheduler_.post([&] { events_.push_back("b"); });
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(scheduler_.pendingPosts(), 2u);

  EXPECT_EQ(scheduler_.runPosted(), 2u);
  EXPECT_EQ(events_, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ManualSchedulerTest, RunPostedLeavesWorkPostedByWorkForTheNextTurn) {
  scheduler_.post([&] {
    events_.push_back("first");
    scheduler_.post([&] { events_.push_back("second"); });
  });
  EXPECT_EQ(scheduler_.runPosted(), 1u);
  EXPECT_EQ(events_, (std::vector<std::string>{"first"}));

  // runUntilIdle also runs work posted by posted work, here the one "second".
  EXPECT_EQ(scheduler_.runUntilIdle(), 1u);
  EXPECT_EQ(events_, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ManualSchedulerTest, WorkPostedFromWorkerThreadsRunsOnTheMainThread) {
  constexpr int kThreads = 4;
  constexpr int kPostsPerThread = 250;
  std::vector<std::thread::id> runners;
  std::atomic<bool> workerSawMainThread = false;
  {
    // Each jthread joins when this block ends, so all 1000 posts are queued before runUntilIdle;
    // runners is written only on the main thread.
    std::vector<std::jthread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&] {
        if (scheduler_.isMainThread()) workerSawMainThread = true;
        for (int i = 0; i < kPostsPerThread; ++i) {
          scheduler_.post([&] { runners.push_back(std::this_thread::get_id()); });
        }
      });
    }
  }
  EXPECT_FALSE(workerSawMainThread);
  EXPECT_TRUE(scheduler_.isMainThread());
  EXPECT_EQ(scheduler_.runUntilIdle(), static_cast<std::size_t>(kThreads * kPostsPerThread));
  ASSERT_EQ(runners.size(), static_cast<std::size_t>(kThreads * kPostsPerThread));
  for (const auto& id : runners) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ManualSchedulerTest, TimersFireInDueOrderWithTiesInArmingOrderEachAtItsOwnTime) {
  std::vector<std::pair<std::string, std::int64_t>> fired;
  auto late = scheduler_.after(300, [&] { fired.emplace_back("late", now()); });
  auto tieFirst = scheduler_.after(100, [&] { fired.emplace_back("tie-first", now()); });
  auto tieSecond = scheduler_.after(100, [&] { fired.emplace_back("tie-second", now()); });
  auto early = scheduler_.after(50, [&] { fired.emplace_back("early", now()); });

  // Within 299 ms, early, tie-first and tie-second fire; late, due at 300, waits for the next
  // millisecond.
  EXPECT_EQ(scheduler_.advanceMs(299), 3u);
  EXPECT_EQ(now(), 299);
  EXPECT_EQ(scheduler_.advanceMs(1), 1u);
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, std::int64_t>>{
                       {"early", 50}, {"tie-first", 100}, {"tie-second", 100}, {"late", 300}}));
}

TEST_F(ManualSchedulerTest, RepeatingTimerFiresEveryIntervalUntilCancelled) {
  std::vector<std::int64_t> ticks;
  auto timer = scheduler_.every(1'000, [&] { ticks.push_back(now()); });
  scheduler_.advanceMs(3'500);
  // From 0 to 3500 the timer fires at 1000, 2000 and 3000; the next tick is armed for 4000, so the
  // timer is still pending.
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1'000, 2'000, 3'000}));
  EXPECT_TRUE(timer.pending());

  timer.cancel();
  EXPECT_FALSE(timer.pending());
  scheduler_.advanceMs(5'000);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(ManualSchedulerTest, TimersArmedByCallbacksFireWhenTheyFallInsideTheWindow) {
  TimerHandle inside;
  TimerHandle outside;
  auto first = scheduler_.after(100, [&] {
    inside = scheduler_.after(200, [&] { events_.push_back("inside@" + std::to_string(now())); });
    outside = scheduler_.after(1'000, [&] { events_.push_back("outside"); });
  });
  scheduler_.advanceMs(500);
  // first fires at 100 and arms inside for 300 and outside for 1100; only 300 lies in the 500 ms
  // window, and the next advance reaches 1100.
  EXPECT_EQ(events_, (std::vector<std::string>{"inside@300"}));
  EXPECT_TRUE(outside.pending());
  scheduler_.advanceMs(600);
  EXPECT_EQ(events_, (std::vector<std::string>{"inside@300", "outside"}));
}

TEST_F(ManualSchedulerTest, AdvanceRunsWorkThatTimersPostBeforeTimeMovesOn) {
  auto poster =
      scheduler_.after(10, [&] { scheduler_.post([&] { events_.push_back("posted@" + std::to_string(now())); }); });
  auto later = scheduler_.after(20, [&] { events_.push_back("timer@" + std::to_string(now())); });
  scheduler_.advanceMs(30);
  // The post made at 10 runs at 10, before the clock moves on to the timer at 20.
  EXPECT_EQ(events_, (std::vector<std::string>{"posted@10", "timer@20"}));
}

TEST_F(ManualSchedulerTest, ZeroDelayTimerWaitsForTheLoop) {
  auto timer = scheduler_.after(0, [&] { events_.push_back("zero"); });
  EXPECT_TRUE(events_.empty());
  scheduler_.runUntilIdle();
  EXPECT_EQ(events_, (std::vector<std::string>{"zero"}));
  // A zero-delay timer is due at once but runs only when the loop turns, and runUntilIdle leaves
  // time at 0.
  EXPECT_EQ(now(), 0);
}

TEST_F(ManualSchedulerTest, DroppingOrReplacingTheHandleCancelsTheTimer) {
  {
    auto dropped = scheduler_.after(10, [&] { events_.push_back("dropped"); });
  }
  auto replaced = scheduler_.after(10, [&] { events_.push_back("replaced"); });
  // Assigning a new handle destroys the old one, which cancels the "replaced" timer.
  replaced = scheduler_.after(20, [&] { events_.push_back("replacement"); });
  scheduler_.advanceMs(100);
  EXPECT_EQ(events_, (std::vector<std::string>{"replacement"}));
}

TEST_F(ManualSchedulerTest, RepeatingTimerCanCancelItselfFromItsCallback) {
  auto resource = std::make_shared<int>(0);
  TimerHandle timer;
  timer = scheduler_.every(10, [&, resource] {
    // On the third tick the running timer loses its handle; cancel keeps the closure while it runs
    // and runNextTimer releases it afterwards, so use_count drops to 1.
    if (++*resource == 3) timer = TimerHandle();  // destroys the handle of the running timer
  });
  EXPECT_EQ(scheduler_.advanceMs(100), 3u);
  EXPECT_EQ(*resource, 3);
  EXPECT_EQ(resource.use_count(), 1) << "the closure is released once the timer is done";
}

TEST_F(ManualSchedulerTest, CancellingAFiredTimerDoesNothing) {
  auto timer = scheduler_.after(10, [&] { events_.push_back("fired"); });
  scheduler_.advanceMs(10);
  EXPECT_FALSE(timer.pending());
  // The fired timer is already done, so cancel returns without touching the scheduler.
  timer.cancel();
  auto other = scheduler_.after(10, [&] { events_.push_back("other"); });
  scheduler_.advanceMs(10);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired", "other"}));
}

TEST_F(ManualSchedulerTest, CancelledTimerReleasesItsClosureAtOnce) {
  auto resource = std::make_shared<int>(0);
  auto timer = scheduler_.after(10, [resource] {});
  // Two owners: the test and the closure stored in the timer.
  EXPECT_EQ(resource.use_count(), 2);
  timer.cancel();
  EXPECT_EQ(resource.use_count(), 1);
}

TEST(ManualSchedulerLifetime, HandlesMayOutliveTheScheduler) {
  FakeClock clock;
  TimerHandle handle;
  {
    ManualScheduler scheduler(clock);
    handle = scheduler.every(10, [] {});
    EXPECT_TRUE(handle.pending());
  }
  // The scheduler's destructor cancelled the timer, so the handle reports it finished and cancel
  // does nothing.
  EXPECT_FALSE(handle.pending());
  handle.cancel();
}

TEST(ManualSchedulerLifetime, RunUntilIdleStopsWorkThatRepostsItselfForever) {
  FakeClock clock;
  ManualScheduler scheduler(clock);
  // forever captures itself by reference, so each run posts one more; drainPosted picks those up
  // until the cap stops it.
  std::function<void()> forever = [&] { scheduler.post(forever); };
  scheduler.post(forever);
  EXPECT_EQ(scheduler.runUntilIdle(), ManualScheduler::kMaxIdleCallbacks);
}

}  // namespace
}  // namespace jix::platform
