#include "platform/glib_scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace jix::platform {
namespace {

// Each test runs its own main context, iterated by hand, so nothing depends on a display or on
// the process's default context.
class GlibSchedulerTest : public ::testing::Test {
 protected:
  ~GlibSchedulerTest() override {
    scheduler_.reset();
    g_main_context_unref(context_);
  }

  // Iterates the context until `done` holds or two seconds pass; returns `done()`.
  bool iterateUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(context_, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // Iterates for `milliseconds` of real time.
  void iterateFor(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    iterateUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }

  GMainContext* context_ = g_main_context_new();
  std::unique_ptr<GlibScheduler> scheduler_ = std::make_unique<GlibScheduler>(context_);
  std::vector<std::string> events_;
};

TEST_F(GlibSchedulerTest, PostedWorkRunsOnALaterIterationInOrder) {
  scheduler_->post([&] {
    events_.push_back("a");
    scheduler_->post([&] { events_.push_back("c"); });
  });
  scheduler_->post([&] { events_.push_back("b"); });
  EXPECT_TRUE(events_.empty()) << "post never runs inline";

  ASSERT_TRUE(iterateUntil([&] { return events_.size() == 3; }));
  EXPECT_EQ(events_, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(GlibSchedulerTest, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
  std::atomic<bool> workerSawMainThread = true;
  std::thread::id runner;
  std::jthread worker([&] {
    workerSawMainThread = scheduler_->isMainThread();
    scheduler_->post([&] { runner = std::this_thread::get_id(); });
  });
  worker.join();

  ASSERT_TRUE(iterateUntil([&] { return runner != std::thread::id(); }));
  EXPECT_EQ(runner, std::this_thread::get_id());
  EXPECT_FALSE(workerSawMainThread);
  EXPECT_TRUE(scheduler_->isMainThread());
}

TEST_F(GlibSchedulerTest, OneShotTimerFiresOnceAndThenIsNoLongerPending) {
  int fired = 0;
  auto timer = scheduler_->after(5, [&] { ++fired; });
  EXPECT_TRUE(timer.pending());
  ASSERT_TRUE(iterateUntil([&] { return fired == 1; }));
  iterateFor(30);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer.pending());
  timer.cancel();
}

TEST_F(GlibSchedulerTest, RepeatingTimerCanCancelItselfFromItsCallback) {
  auto resource = std::make_shared<int>(0);
  TimerHandle timer;
  timer = scheduler_->every(1, [&, resource] {
    if (++*resource == 3) timer = TimerHandle();
  });
  ASSERT_TRUE(iterateUntil([&] { return *resource == 3; }));
  iterateFor(20);
  EXPECT_EQ(*resource, 3);
  EXPECT_EQ(resource.use_count(), 1) << "the closure is released once the timer is done";
}

TEST_F(GlibSchedulerTest, CancelledTimerNeverFires) {
  bool fired = false;
  auto timer = scheduler_->after(0, [&] { fired = true; });
  timer.cancel();
  EXPECT_FALSE(timer.pending());
  iterateFor(20);
  EXPECT_FALSE(fired);
}

TEST_F(GlibSchedulerTest, DestroyingTheSchedulerDropsPendingWorkAndTimers) {
  auto resource = std::make_shared<int>(0);
  scheduler_->post([resource] { ++*resource; });
  auto timer = scheduler_->after(0, [resource] { ++*resource; });
  auto repeating = scheduler_->every(1, [resource] { ++*resource; });

  scheduler_.reset();
  EXPECT_EQ(resource.use_count(), 1);
  EXPECT_FALSE(timer.pending());
  EXPECT_FALSE(repeating.pending());
  iterateFor(20);
  EXPECT_EQ(*resource, 0);
  timer.cancel();  // outliving the scheduler is harmless
}

}  // namespace
}  // namespace jix::platform
