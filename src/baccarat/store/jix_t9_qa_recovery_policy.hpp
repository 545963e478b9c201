#pragma once

#include <cstdint>
#include <optional>

#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// When a stalled T9 table page may be asked to reconnect or reload, and how attempts are spaced.
// A plain value: the session owns one and the recovery driver changes it on the main thread;
// every operation takes the time and the conditions it needs as arguments.
class JixT9QARecoveryPolicy {
 public:
  struct Snapshot {
    JixT9StageContext context;
    std::int64_t current = 0;        // the table shown
    std::int64_t lastMessageAt = 0;  // the table store's newest game message time then

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    [[nodiscard]] bool valid() const;
  };

  struct Attempt {
    Snapshot snapshot;
    std::int64_t startedAt = 0;
    bool allowReload = false;

    friend bool operator==(const Attempt&, const Attempt&) = default;
  };

  // A snapshot is only taken from a page that was heard from this recently.
  static constexpr std::uint64_t kSnapshotMaxAgeMs = 14'999;
  static constexpr std::uint64_t kReconnectSilenceMs = 12'000;
  static constexpr std::uint64_t kReloadSilenceMs = 30'000;
  // Attempts start more than this long after the previous start.
  static constexpr std::uint64_t kAttemptSpacingMs = 4'999;
  static constexpr std::uint64_t kAttemptRunMs = 9'999;
  static constexpr std::uint64_t kAttemptExpiryMs = 10'000;
  // After a started or uncertain attempt the page gets this long to come back on its own.
  static constexpr std::int64_t kPauseAfterAttemptMs = 25'000;

  [[nodiscard]] const std::optional<Snapshot>& snapshot() const { return snapshot_; }
  [[nodiscard]] const std::optional<Attempt>& inFlight() const { return inFlight_; }
  [[nodiscard]] std::optional<std::int64_t> lastAttemptAt() const { return lastAttemptAt_; }

  void reset();
  void observe(const Snapshot& snapshot, std::int64_t now);
  [[nodiscard]] bool eligible(std::int64_t now, bool active, bool connected, bool switchSafe,
                              const std::optional<JixT9StageContext>& context,
                              std::optional<std::int64_t> current) const;
  std::optional<Attempt> begin(std::int64_t now, bool active, bool connected, bool switchSafe,
                               const std::optional<JixT9StageContext>& context, std::optional<std::int64_t> current);
  [[nodiscard]] bool permits(const Attempt& attempt, std::int64_t now, bool active, bool connected, bool switchSafe,
                             const std::optional<JixT9StageContext>& context,
                             std::optional<std::int64_t> current) const;
  void finish(const Attempt& attempt, std::int64_t now, bool startedOrUncertain);
  void expire(std::int64_t now);

  friend bool operator==(const JixT9QARecoveryPolicy&, const JixT9QARecoveryPolicy&) = default;

 private:
  std::optional<Snapshot> snapshot_;
  std::optional<Attempt> inFlight_;
  std::optional<std::int64_t> lastAttemptAt_;
};

}  // namespace jix::baccarat
