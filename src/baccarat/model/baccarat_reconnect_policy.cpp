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
  if (!lastAttemptAt_) {
    lastAttemptAt_ = now;
    return true;
  }
  if (*lastAttemptAt_ > now) {
    return false;
  }
  if (now - *lastAttemptAt_ >= kAttemptSpacingMs) {
    lastAttemptAt_ = now;
    return true;
  }
  return false;
}

}  // namespace jix::baccarat
