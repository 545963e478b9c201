#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "baccarat/store/jix_t9_moment.hpp"
#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// When a stalled T9 table page may be asked to reconnect or reload, and how attempts are spaced.
// A plain value: the session owns one and the recovery driver changes it on the main thread;
// every operation takes the time and the conditions it needs as arguments.
//
// The page's last message comes with the moment the table store placed it on the monotonic clock
// when it took it; the silence since then, the spacing of attempts and their lifetime all run on
// the monotonic clock, so a corrected wall clock neither stalls the recovery nor lets it run
// early, and a message taken after the correction counts from when it came, whatever its stamp.
class JixT9QARecoveryPolicy {
 public:
  struct Snapshot {
    JixT9StageContext context;
    std::int64_t current = 0;              // the table shown
    std::int64_t lastMessageAt = 0;        // the table store's newest game message time then (page time)
    std::int64_t lastMessageUptimeMs = 0;  // the same message on the monotonic clock

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    [[nodiscard]] bool valid() const;
  };

  struct Attempt {
    Snapshot snapshot;
    std::int64_t startedAt = 0;  // wall time; what the page's command expires from
    bool allowReload = false;
    std::int64_t startedUptimeMs = 0;  // the same moment on the monotonic clock

    friend bool operator==(const Attempt&, const Attempt&) = default;
  };

  // What an attempt's end means for the next one.
  enum class Outcome {
    // Nothing ran, or the page refused for a state that passes by itself: the normal spacing.
    blocked,
    // The page refused for a state that a stalled game does not leave by itself (chips on the
    // table, a pending bet, a hidden window): the spacing doubles until the reader reports a change.
    refusedUntilChange,
    // The page may have acted: a pause before the next attempt.
    startedOrUncertain,
    // The page may have reloaded the game: the same pause, kept for the reloaded page, whose
    // reader comes back under a new session and frame.
    reloadStarted,
  };

  // What the reader reports of the page; while it stays the same, so does whatever the page
  // refused for.
  struct ReaderState {
    std::int64_t lastMessageAt = 0;
    std::optional<std::int64_t> tableEventAt;  // the last event of the table shown

    friend bool operator==(const ReaderState&, const ReaderState&) = default;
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
  // A refusal that waits for a change spaces the next attempt this far from its start, doubling
  // with every further such refusal up to the maximum.
  static constexpr std::int64_t kFirstBackOffMs = 10'000;
  static constexpr std::int64_t kMaxBackOffMs = 180'000;

  // How the page's answer to `attempt` counts; `state` is already one of "started", "blocked" and
  // "uncertain".
  [[nodiscard]] static Outcome outcomeOf(const Attempt& attempt, std::string_view state, std::string_view reason);

  [[nodiscard]] const std::optional<Snapshot>& snapshot() const { return snapshot_; }
  [[nodiscard]] const std::optional<Attempt>& inFlight() const { return inFlight_; }
  // Monotonic milliseconds: when the last attempt started, or a later moment that pushes the next
  // attempt back.
  [[nodiscard]] std::optional<std::int64_t> lastAttemptAt() const { return lastAttemptAt_; }
  // The spacing of the current back-off; none while no refusal waits for a change.
  [[nodiscard]] std::optional<std::int64_t> backOffMs() const {
    return backOff_ ? std::optional<std::int64_t>(backOff_->spacingMs) : std::nullopt;
  }

  // Forgets the page. The pause after a reload stays: to it the reloaded page is the same page.
  void reset();
  void observe(const Snapshot& snapshot, JixT9Moment now);
  // What the reader reports of the page at this tick; any change ends a back-off.
  void readerReported(const ReaderState& state);
  [[nodiscard]] bool eligible(JixT9Moment now, bool active, bool connected, bool switchSafe,
                              const std::optional<JixT9StageContext>& context,
                              std::optional<std::int64_t> current) const;
  std::optional<Attempt> begin(JixT9Moment now, bool active, bool connected, bool switchSafe,
                               const std::optional<JixT9StageContext>& context, std::optional<std::int64_t> current);
  [[nodiscard]] bool permits(const Attempt& attempt, JixT9Moment now, bool active, bool connected, bool switchSafe,
                             const std::optional<JixT9StageContext>& context,
                             std::optional<std::int64_t> current) const;
  void finish(const Attempt& attempt, JixT9Moment now, Outcome outcome);
  void expire(JixT9Moment now);

  friend bool operator==(const JixT9QARecoveryPolicy&, const JixT9QARecoveryPolicy&) = default;

 private:
  struct BackOff {
    std::int64_t fromUptimeMs = 0;  // the start of the refused attempt
    std::int64_t spacingMs = 0;

    friend bool operator==(const BackOff&, const BackOff&) = default;
  };
  // The pause after a reload, for the page (profile, web view and nonce) that reloaded.
  struct ReloadPause {
    JixT9StageContext context;
    std::int64_t untilUptimeMs = 0;  // counts like `lastAttemptAt`

    friend bool operator==(const ReloadPause&, const ReloadPause&) = default;
  };

  std::optional<Snapshot> snapshot_;
  std::optional<Attempt> inFlight_;
  std::optional<std::int64_t> lastAttemptAt_;
  std::optional<BackOff> backOff_;
  std::optional<ReaderState> reader_;
  std::optional<ReloadPause> reloadPause_;
};

}  // namespace jix::baccarat
