/*
 * Counts free reading turns under a mutex: takeWhile waits for one to be free and takes it, and
 * the Turn it returns gives it back through release when destroyed.
 */
#include "platform/read_turns.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace jix::platform {

namespace {

// The processors this process may run on, which a CPU set or `taskset` can make fewer than the
// machine's.
std::size_t usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace

ReadTurns& ReadTurns::shared() {
  // Two usable processors give one turn; one processor gives 0, which the constructor raises to 1.
  static ReadTurns turns(std::max<std::size_t>(1, usableProcessors()) - 1);
  return turns;
}

ReadTurns::ReadTurns(std::size_t atOnce) : left_(std::max<std::size_t>(1, atOnce)) {}

ReadTurns::Turn ReadTurns::take() {
  return *takeWhile([] { return true; });
}

std::optional<ReadTurns::Turn> ReadTurns::takeWhile(const std::function<bool()>& wanted) {
  std::unique_lock lock(mutex_);
  while (left_ == 0) {
    if (!wanted()) return std::nullopt;
    // A timed wait, so wanted is asked again every 5 ms even while no turn is released.
    free_.wait_for(lock, std::chrono::milliseconds(5));
  }
  if (!wanted()) return std::nullopt;
  --left_;
  return Turn(*this);
}

void ReadTurns::release() {
  {
    const std::lock_guard lock(mutex_);
    ++left_;
  }
  free_.notify_one();
}

}  // namespace jix::platform
