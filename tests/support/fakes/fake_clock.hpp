#pragma once

#include <cstdint>

#include "platform/clock.hpp"

namespace jix::platform {

// A clock that moves only when told. Wall time and uptime advance together.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t nowMs = 1'700'000'000'000, std::int64_t uptimeNs = 1'000'000'000)
      : nowMs_(nowMs), uptimeNs_(uptimeNs) {}

  [[nodiscard]] std::int64_t nowMs() const override { return nowMs_; }
  [[nodiscard]] std::int64_t uptimeNs() const override { return uptimeNs_; }

  void advanceMs(std::int64_t milliseconds) {
    nowMs_ += milliseconds;
    uptimeNs_ += milliseconds * 1'000'000;
  }
  // Moves only the wall clock, as when the user or NTP sets the time; uptime is unaffected.
  void setWallMs(std::int64_t milliseconds) { nowMs_ = milliseconds; }

 private:
  std::int64_t nowMs_;
  std::int64_t uptimeNs_;
};

}  // namespace jix::platform
