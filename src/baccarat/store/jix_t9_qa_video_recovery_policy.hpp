#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// When the live video of a T9 table page that reconnected may be restarted. A plain value owned
// by the session and changed only by the recovery driver on the main thread. Every time here is
// monotonic milliseconds (the clock's uptime): nothing is compared with a page's time, and the
// lifetime and spacing of a request must not stretch or shrink when the wall clock is corrected.
class JixT9QAVideoRecoveryPolicy {
 public:
  // What the recovery that asked for the restart did to the page.
  enum class Cause {
    reconnect,  // the page kept its reader
    reload,     // the page reloaded: its reader comes back under a new session and frame
  };

  struct Pending {
    JixT9StageContext context;
    std::int64_t current = 0;    // the table
    std::int64_t startedAt = 0;  // when the restart was asked for (monotonic)
    Cause cause = Cause::reconnect;

    friend bool operator==(const Pending&, const Pending&) = default;
  };

  struct Attempt {
    Pending pending;
    JixT9StageContext context;  // the page when the attempt began
    std::int64_t startedAt = 0;

    friend bool operator==(const Attempt&, const Attempt&) = default;
  };

  // A wanted restart lives less than this long.
  static constexpr std::uint64_t kPendingLifetimeMs = 60'000;
  static constexpr std::uint64_t kAttemptSpacingMs = 4'999;

  [[nodiscard]] const std::optional<Pending>& pending() const { return pending_; }
  [[nodiscard]] const std::optional<Attempt>& inFlight() const { return inFlight_; }
  [[nodiscard]] std::optional<std::int64_t> lastAttemptAt() const { return lastAttemptAt_; }

  void reset();
  void maintain(std::int64_t now, bool workspaceReady, bool hasGameWindow,
                const std::optional<std::string>& detectedGame);
  void schedule(const JixT9StageContext& context, std::int64_t current, std::int64_t now, Cause cause);
  std::optional<Attempt> begin(std::int64_t now, bool active, bool connected, bool switchSafe,
                               const std::optional<JixT9StageContext>& context, std::optional<std::int64_t> current);
  void finish(const Attempt& attempt, const std::string& state);

  friend bool operator==(const JixT9QAVideoRecoveryPolicy&, const JixT9QAVideoRecoveryPolicy&) = default;

 private:
  [[nodiscard]] bool pendingFresh(std::int64_t now) const;

  std::optional<Pending> pending_;
  std::optional<Attempt> inFlight_;
  std::optional<std::int64_t> lastAttemptAt_;
};

}  // namespace jix::baccarat
