#pragma once

#include <cstdint>

namespace jix::platform {

// The only source of time for stores and rules, so that tests can set it.
class Clock {
 public:
  virtual ~Clock() = default;
  // Wall time in milliseconds since the Unix epoch.
  [[nodiscard]] virtual std::int64_t nowMs() const = 0;
  // Monotonic time in nanoseconds since an arbitrary start; never goes back.
  [[nodiscard]] virtual std::int64_t uptimeNs() const = 0;
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t nowMs() const override;
  [[nodiscard]] std::int64_t uptimeNs() const override;
};

}  // namespace jix::platform
