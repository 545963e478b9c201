#pragma once

#include <cstdint>

#include "platform/clock.hpp"

namespace jix::baccarat {

// One moment as both of the clock's times see it. The T9 table control compares the wall time
// only with times a page reported (a read-back's `checkedAt`, the reader's last message) and uses
// it for what it tells a page (an `expiresAt`); every interval it measures itself (a move's
// timeout, the spacing of recovery attempts, the lifetime of a request) runs on the monotonic
// uptime, which a correction of the wall clock can neither stretch nor stop.
struct JixT9Moment {
  std::int64_t wallMs = 0;    // milliseconds since the Unix epoch
  std::int64_t uptimeMs = 0;  // monotonic milliseconds since an arbitrary start

  [[nodiscard]] static JixT9Moment now(const platform::Clock& clock) {
    return JixT9Moment{.wallMs = clock.nowMs(), .uptimeMs = clock.uptimeNs() / 1'000'000};
  }

  friend bool operator==(const JixT9Moment&, const JixT9Moment&) = default;
};

}  // namespace jix::baccarat
