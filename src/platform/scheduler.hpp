#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// The main-thread executor. Core code never touches the GLib main loop directly: it posts work and
// arms timers here, so that tests can drive the same code with virtual time.
//
// Work that leaves the main thread (network, odds) runs on a std::jthread and comes back through
// post(). Two things can have happened by the time the posted result runs: a newer request may
// have superseded the one that produced it, and its owner may be gone (the worker was joined, but
// its post was still queued). So the owner keeps a generation counter and a lifetime token, and
// the posted callback checks both before touching anything; both checks run on the main thread,
// where the owner is also destroyed, so they cannot race with it:
//
//   std::shared_ptr<int> alive_ = std::make_shared<int>();  // expires with the owner
//   std::uint64_t oddsGeneration_ = 0;
//   std::jthread worker_;  // declared last, so it is joined before the other members go
//
//   const auto generation = ++oddsGeneration_;
//   worker_ = std::jthread([&scheduler = scheduler_, alive = std::weak_ptr<int>(alive_), this, generation,
//                           shoe](std::stop_token stop) {
//     auto odds = computeOdds(shoe, stop);  // uses its copies only; `this` is just carried along
//     if (stop.stop_requested()) return;
//     scheduler.post([alive, this, generation, odds = std::move(odds)] {
//       if (alive.expired()) return;                // the owner is gone
//       if (generation != oddsGeneration_) return;  // a newer request owns the answer now
//       applyOdds(odds);
//     });
//   });
//
// The scheduler must outlive every worker that posts to it.
namespace jix::platform {

// A scheduled timer. Cancels it on cancel() and on destruction; move-only. Cancelling from inside
// the timer's own callback is safe, and cancelling a one-shot timer that already fired does
// nothing. Use on the main thread only.
class TimerHandle {
 public:
  // What a scheduler implementation puts behind a handle.
  class Control {
   public:
    virtual ~Control() = default;
    virtual void cancel() noexcept = 0;
    // True while the timer may still fire.
    [[nodiscard]] virtual bool pending() const noexcept = 0;
  };

  TimerHandle() noexcept = default;
  explicit TimerHandle(std::shared_ptr<Control> control) noexcept : control_(std::move(control)) {}
  ~TimerHandle() { cancel(); }

  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  TimerHandle(TimerHandle&& other) noexcept = default;
  // Cancels the timer this handle held before taking the other one.
  TimerHandle& operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      control_ = std::move(other.control_);
    }
    return *this;
  }

  void cancel() noexcept {
    if (auto control = std::move(control_)) control->cancel();
  }

  // True while the timer may still fire: not cancelled, and not a one-shot timer that has fired.
  [[nodiscard]] bool pending() const noexcept { return control_ && control_->pending(); }

 private:
  std::shared_ptr<Control> control_;
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `work` on the main thread on a later turn of the loop, never inline, in the order of
  // posting. Safe from any thread.
  virtual void post(std::function<void()> work) = 0;

  // Runs `work` once on the main thread after `delayMs` (negative counts as 0). Main thread only.
  [[nodiscard]] virtual TimerHandle after(std::int64_t delayMs, std::function<void()> work) = 0;

  // Runs `work` on the main thread every `intervalMs` (at least 1) until the handle cancels it.
  // Main thread only.
  [[nodiscard]] virtual TimerHandle every(std::int64_t intervalMs, std::function<void()> work) = 0;

  // True on the thread the scheduler serves; for debug assertions in stores.
  [[nodiscard]] virtual bool isMainThread() const = 0;
};

}  // namespace jix::platform
