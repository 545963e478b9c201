#include "baccarat/model/baccarat_reconnect_policy.hpp"

namespace jix::baccarat {

void BaccaratReconnectPolicy::reset() {
  disconnectedAt_.reset();
  lastAttemptAt_.reset();
}

bool BaccaratReconnectPolicy::shouldRefresh(std::int64_t now, bool active, bool present, bool connected,
                                            bool canRefresh) {
  if (!active || !present || connected) {
    disconnectedAt_.reset();
    return false;
  }
  // A clock that stepped back restarts the disconnection interval rather than stalling it.
  if (!disconnectedAt_ || *disconnectedAt_ > now) {
    disconnectedAt_ = now;
    return false;
  }
  if (now - *disconnectedAt_ < kDisconnectionMs || !canRefresh) {
    return false;
  }
  // A last attempt dated after now is one the clock has since stepped back over: waiting for the
  // clock to reach it again could take an hour, so it counts as no attempt at all.
  if (!lastAttemptAt_ || *lastAttemptAt_ > now || now - *lastAttemptAt_ >= kAttemptSpacingMs) {
    lastAttemptAt_ = now;
    return true;
  }
  return false;
}

}  // namespace jix::baccarat
