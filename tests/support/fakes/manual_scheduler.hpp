#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock.hpp"
#include "platform/scheduler.hpp"
#include "support/fakes/fake_clock.hpp"

namespace jix::platform {

// A scheduler on virtual time for tests. Time moves only in advanceMs(), which moves the FakeClock
// along with it, so a callback reading the clock sees the moment it was due. Posted work runs only
// when the test asks (runPosted, runUntilIdle, advanceMs), on the test's own thread.
class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(FakeClock& clock);
  ~ManualScheduler() override;

  ManualScheduler(const ManualScheduler&) = delete;
  ManualScheduler& operator=(const ManualScheduler&) = delete;

  void post(std::function<void()> work) override;
  [[nodiscard]] TimerHandle after(std::int64_t delayMs, std::function<void()> work) override;
  [[nodiscard]] TimerHandle every(std::int64_t intervalMs, std::function<void()> work) override;
  [[nodiscard]] bool isMainThread() const override;

  // Moves time forward by `milliseconds`. Every timer due within the window fires at its own due
  // time, earliest first (ties in the order they were armed); repeating timers fire again each
  // interval, and timers armed by callbacks fire too when they fall inside the window. Posted
  // work is drained at each of those moments and at the end, as a real loop would run it before
  // time moves on. Returns the number of timer callbacks run.
  std::size_t advanceMs(std::int64_t milliseconds);

  // Runs the work posted before this call (not work that it posts in turn). Returns how many ran.
  std::size_t runPosted();

  // Runs posted work and timers already due, without moving time, until none is left. Returns how
  // many callbacks ran. Stops after kMaxIdleCallbacks so that work which reposts itself forever
  // ends the test instead of hanging it.
  std::size_t runUntilIdle();
  static constexpr std::size_t kMaxIdleCallbacks = 100'000;

  [[nodiscard]] std::size_t pendingPosts() const;
  [[nodiscard]] std::size_t pendingTimers() const { return timers_.size(); }
  // Virtual milliseconds since the scheduler was made.
  [[nodiscard]] std::int64_t elapsedMs() const { return elapsedMs_; }

 private:
  class Timer;
  // Due time, then arming order.
  using Key = std::pair<std::int64_t, std::uint64_t>;

  TimerHandle arm(std::int64_t delayMs, std::int64_t intervalMs, std::function<void()> work);
  void schedule(const std::shared_ptr<Timer>& timer, std::int64_t dueMs);
  // Runs the earliest timer if it is due at or before `limitMs`; false when there is none.
  bool runNextTimer(std::int64_t limitMs);
  void moveTo(std::int64_t elapsedMs);
  // Runs posted work, including work posted meanwhile, up to `limit` functions.
  std::size_t drainPosted(std::size_t limit);

  FakeClock& clock_;
  const std::thread::id mainThread_;
  std::int64_t elapsedMs_ = 0;
  std::uint64_t nextSequence_ = 0;
  std::map<Key, std::shared_ptr<Timer>> timers_;

  mutable std::mutex postMutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace jix::platform
