/*
 * Implements ManualScheduler. Timers are shared Timer objects in a map ordered by due time and
 * then by arming sequence, so begin() is always the next timer to fire, with ties in arming order.
 * runNextTimer takes the earliest timer out, moves the fake clock to its due time, runs it and
 * re-arms it if it repeats; advanceMs alternates that with draining posted work. Posted work sits
 * in a mutex-guarded deque so any thread may post, while arming and running are asserted to happen
 * on the constructing thread. Handles reach a Timer through TimerHandle::Control, and cancel takes
 * it out of the map.
 */
#include "support/fakes/manual_scheduler.hpp"
#include "support/fakes/fake_clock.hpp"

#include <algorithm>
#include <cassert>

namespace jix::platform {

// Shared by the scheduler's map and the handle, so either may be destroyed first.
class ManualScheduler::Timer final : public TimerHandle::Control {
 public:
  Timer(ManualScheduler* owner, std::int64_t intervalMs, std::function<void()> work)
      : owner_(owner), intervalMs_(intervalMs), work_(std::move(work)) {}

  void cancel() noexcept override {
    if (done_) return;
    done_ = true;
    // owner_ is null once the timer has fired, been cancelled or outlived its scheduler, so erase
    // never reaches a dead scheduler.
    if (owner_ != nullptr) owner_->timers_.erase(key_);
    owner_ = nullptr;
    // A callback that cancels its own timer is still running: its closure must outlive the call.
    if (!running_) work_ = nullptr;
  }

  [[nodiscard]] bool pending() const noexcept override { return !done_; }

 private:
  friend class ManualScheduler;

  ManualScheduler* owner_;
  const std::int64_t intervalMs_;  // 0 for a one-shot timer
  std::function<void()> work_;
  // The timer's current map key; schedule rewrites it on every re-arm so cancel erases the right
  // entry.
  Key key_{};
  bool running_ = false;
  bool done_ = false;
};

ManualScheduler::ManualScheduler(FakeClock& clock) : clock_(clock), mainThread_(std::this_thread::get_id()) {}

ManualScheduler::~ManualScheduler() {
  // Handles may outlive the scheduler; they must then find their timer finished, not dangling.
  auto timers = std::move(timers_);
  for (auto& [key, timer] : timers) {
    timer->owner_ = nullptr;
    timer->cancel();
  }
}

void ManualScheduler::post(std::function<void()> work) {
  // Empty functions are dropped and never queued.
  if (!work) return;
  const std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(work));
}

TimerHandle ManualScheduler::after(std::int64_t delayMs, std::function<void()> work) {
  // A negative delay becomes 0: the timer is due at the current time and fires on the next
  // runUntilIdle or advanceMs.
  return arm(std::max<std::int64_t>(delayMs, 0), 0, std::move(work));
}

TimerHandle ManualScheduler::every(std::int64_t intervalMs, std::function<void()> work) {
  // At least 1 ms, since an interval of 0 marks a one-shot timer; every(0) therefore fires each
  // millisecond.
  const auto interval = std::max<std::int64_t>(intervalMs, 1);
  return arm(interval, interval, std::move(work));
}

bool ManualScheduler::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

TimerHandle ManualScheduler::arm(std::int64_t delayMs, std::int64_t intervalMs, std::function<void()> work) {
  assert(isMainThread());
  if (!work) return {};
  auto timer = std::make_shared<Timer>(this, intervalMs, std::move(work));
  schedule(timer, elapsedMs_ + delayMs);
  return TimerHandle(timer);
}

void ManualScheduler::schedule(const std::shared_ptr<Timer>& timer, std::int64_t dueMs) {
  // The sequence also grows on each re-arm, so a repeating timer placed at a due time falls after
  // timers already armed for that time.
  timer->key_ = Key{dueMs, nextSequence_++};
  timers_.emplace(timer->key_, timer);
}

bool ManualScheduler::runNextTimer(std::int64_t limitMs) {
  if (timers_.empty() || timers_.begin()->first.first > limitMs) return false;
  auto node = timers_.extract(timers_.begin());
  // The handle may be destroyed inside the callback; this reference keeps the timer alive.
  const std::shared_ptr<Timer> timer = std::move(node.mapped());
  // The clock moves before the callback runs so it reads the due time; moveTo never moves time
  // backwards.
  moveTo(node.key().first);

  timer->running_ = true;
  timer->work_();
  timer->running_ = false;

  // Re-arming from the due time, not from now, keeps ticks exact: 1000, 2000, 3000. A cancel
  // inside the callback sets done_, so the timer is not re-armed.
  if (!timer->done_ && timer->intervalMs_ > 0) {
    schedule(timer, node.key().first + timer->intervalMs_);
  } else {
    // One-shot or cancelled while running: the closure, which cancel kept alive because it was
    // running, is released here.
    timer->done_ = true;
    timer->owner_ = nullptr;
    timer->work_ = nullptr;
  }
  return true;
}

void ManualScheduler::moveTo(std::int64_t elapsedMs) {
  if (elapsedMs <= elapsedMs_) return;
  clock_.advanceMs(elapsedMs - elapsedMs_);
  elapsedMs_ = elapsedMs;
}

std::size_t ManualScheduler::advanceMs(std::int64_t milliseconds) {
  assert(isMainThread());
  // A negative advance counts as 0, leaving only posted work to run.
  const auto target = elapsedMs_ + std::max<std::int64_t>(milliseconds, 0);
  std::size_t fired = 0;
  // Posted work is drained before the first timer, after each timer and at the end, each drain
  // capped at kMaxIdleCallbacks.
  drainPosted(kMaxIdleCallbacks);
  while (runNextTimer(target)) {
    ++fired;
    drainPosted(kMaxIdleCallbacks);
  }
  // Time reaches the target even when no timer is due there: advanceMs(299) from 0 ends at 299.
  moveTo(target);
  drainPosted(kMaxIdleCallbacks);
  return fired;
}

std::size_t ManualScheduler::runPosted() {
  assert(isMainThread());
  // The queue is swapped out under the lock and run outside it, so work may post without deadlock
  // and what it posts waits for the next turn.
  std::deque<std::function<void()>> batch;
  {
    const std::lock_guard lock(postMutex_);
    batch.swap(posted_);
  }
  for (auto& work : batch) work();
  return batch.size();
}

std::size_t ManualScheduler::drainPosted(std::size_t limit) {
  std::size_t ran = 0;
  while (ran < limit) {
    std::function<void()> work;
    {
      const std::lock_guard lock(postMutex_);
      if (posted_.empty()) break;
      // Taken one at a time with the lock released while it runs, so work posted meanwhile is run
      // in this same drain.
      work = std::move(posted_.front());
      posted_.pop_front();
    }
    work();
    ++ran;
  }
  return ran;
}

std::size_t ManualScheduler::runUntilIdle() {
  assert(isMainThread());
  std::size_t ran = 0;
  while (ran < kMaxIdleCallbacks) {
    ran += drainPosted(kMaxIdleCallbacks - ran);
    // Only timers due at the current time run, since time never moves here; each counts as one
    // callback toward the cap.
    if (ran >= kMaxIdleCallbacks || !runNextTimer(elapsedMs_)) break;
    ++ran;
  }
  return ran;
}

std::size_t ManualScheduler::pendingPosts() const {
  const std::lock_guard lock(postMutex_);
  return posted_.size();
}

}  // namespace jix::platform
