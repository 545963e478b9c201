/*
 * Implements the system clock: wall time from system_clock, and uptime from steady_clock, which
 * never goes back.
 */
#include "platform/clock.hpp"

#include <chrono>

namespace jix::platform {

std::int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::uptimeNs() const {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace jix::platform
