#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "baccarat/model/baccarat_odds.hpp"
#include "platform/scheduler.hpp"

namespace jix::baccarat {

// The one worker thread on which the exact odds of the tables the user does not have open are
// computed, one at a time, so that up to 64 of them never compete with each other or with the
// main thread. The table store owns the single instance.
class T9ShoeMathQueue {
 public:
  using Completion = std::function<void(std::optional<BaccaratOdds>)>;

  explicit T9ShoeMathQueue(platform::Scheduler& scheduler);
  ~T9ShoeMathQueue();
  T9ShoeMathQueue(const T9ShoeMathQueue&) = delete;
  T9ShoeMathQueue& operator=(const T9ShoeMathQueue&) = delete;

  // Computes the odds of `remaining` and calls `done` on the main thread with them (nothing when
  // the counts are out of range). A newer request for the same `shoe` (the table) cancels an
  // older one: a waiting request is dropped, and the answer of one already running is discarded.
  // The caller must still check on the main thread that its ledger has not moved on. Main thread.
  void calculate(std::int64_t shoe, const std::array<int, 13>& remaining, Completion done);
  // Drops the request of `shoe`, waiting or running. Main thread.
  void cancel(std::int64_t shoe);

  // The same computation, synchronously on the caller's thread.
  [[nodiscard]] static std::optional<BaccaratOdds> calculate(const std::array<int, 13>& remaining);

 private:
  struct Request {
    std::int64_t shoe;
    std::uint64_t generation;
    std::array<int, 13> remaining;
    Completion done;
  };

  void run(const std::stop_token& stop);

  platform::Scheduler& scheduler_;
  // Expires with the queue, so that answers posted before it went away are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
  // The newest request of each shoe; read and written on the main thread only.
  std::map<std::int64_t, std::uint64_t> newest_;
  std::uint64_t nextGeneration_ = 0;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Request> waiting_;
  std::jthread worker_;  // last: joined before the members it uses go away
};

}  // namespace jix::baccarat
