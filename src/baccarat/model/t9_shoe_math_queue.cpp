/*
 * Computes exact odds on one background thread and delivers them on the main thread through the
 * scheduler. calculate gives each request a rising generation, records it in newest_ as the shoe's
 * latest, and replaces any waiting request of that shoe. run pops requests under mutex_, computes
 * outside the lock, and posts a closure that calls done only if the queue still lives and that
 * generation is still the newest. waiting_ is shared with the worker under mutex_; newest_ is
 * touched only by calculate, cancel and the posted closures.
 */
#include "baccarat/model/t9_shoe_math_queue.hpp"

#include <algorithm>

#include "baccarat/model/baccarat_math.hpp"

namespace jix::baccarat {

// worker_ is declared last, so the thread starts only after every member it uses exists.
T9ShoeMathQueue::T9ShoeMathQueue(platform::Scheduler& scheduler)
    : scheduler_(scheduler), worker_([this](const std::stop_token& stop) { run(stop); }) {}

// request_stop wakes the wait. A computation already running finishes before the join returns.
T9ShoeMathQueue::~T9ShoeMathQueue() {
  worker_.request_stop();
  worker_.join();
}

std::optional<BaccaratOdds> T9ShoeMathQueue::calculate(const std::array<int, 13>& remaining) {
  return BaccaratMath::exact(remaining);
}

void T9ShoeMathQueue::calculate(std::int64_t shoe, const std::array<int, 13>& remaining, Completion done) {
  // For example, two requests for shoe 7 get generations 1 and 2, so the answer for 1 is dropped.
  const std::uint64_t generation = ++nextGeneration_;
  newest_[shoe] = generation;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [shoe](const Request& request) { return request.shoe == shoe; });
    waiting_.push_back({shoe, generation, remaining, std::move(done)});
  }
  wake_.notify_one();
}

void T9ShoeMathQueue::cancel(std::int64_t shoe) {
  // Removing the entry makes a running request's posted answer find nothing and be dropped.
  newest_.erase(shoe);
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [shoe](const Request& request) { return request.shoe == shoe; });
}

void T9ShoeMathQueue::run(const std::stop_token& stop) {
  while (true) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      // The wait returns false when stop is requested, which ends the thread.
      if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); })) {
        return;
      }
      request = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Runs to its end once started; a superseded answer is dropped on the main thread.
    auto odds = BaccaratMath::exact(request.remaining);
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_), shoe = request.shoe, generation = request.generation,
                     done = std::move(request.done), odds] {
      if (alive.expired()) {
        return;
      }
      const auto newest = newest_.find(shoe);
      if (newest == newest_.end() || newest->second != generation) {
        return;
      }
      // The entry is erased once the answer is delivered, so each generation reaches done at most
      // once.
      newest_.erase(newest);
      done(odds);
    });
  }
}

}  // namespace jix::baccarat
