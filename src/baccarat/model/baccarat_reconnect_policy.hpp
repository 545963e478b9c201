#pragma once

#include <cstdint>
#include <optional>

namespace jix::baccarat {

// When a lost reader connection has lasted long enough to ask for a reader refresh, with the
// requests spaced apart. Kept by the companion dock and asked on its one-second tick.
class BaccaratReconnectPolicy {
 public:
  // A disconnection must last more than this before a refresh is asked for.
  static constexpr std::int64_t kDisconnectionMs = 5'000;
  // At least this long between two refresh requests, also across a reconnection.
  static constexpr std::int64_t kAttemptSpacingMs = 20'000;

  void reset();
  // True means: request one reader refresh now.
  bool shouldRefresh(std::int64_t now, bool active, bool present, bool connected, bool canRefresh);

  friend bool operator==(const BaccaratReconnectPolicy&, const BaccaratReconnectPolicy&) = default;

 private:
  std::optional<std::int64_t> disconnectedAt_;
  std::optional<std::int64_t> lastAttemptAt_;
};

}  // namespace jix::baccarat
