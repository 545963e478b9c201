#pragma once

#include <chrono>
#include <thread>

#include "support/fakes/manual_scheduler.hpp"

namespace jix::test {

// For work that comes back from real worker threads (network, files): runs what was posted to
// `scheduler` on the test's thread until `done` holds or `limit` of real time passes, and returns
// `done()`. Virtual time does not move.
template <typename Done>
bool pumpUntil(platform::ManualScheduler& scheduler, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (scheduler.runPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// Runs what is posted during `span` of real time.
inline void pumpFor(platform::ManualScheduler& scheduler, std::chrono::milliseconds span) {
  pumpUntil(
      scheduler, [] { return false; }, span);
}

}  // namespace jix::test
