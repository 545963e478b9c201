#include "baccarat/store/jix_t9_qa_recovery_policy.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "baccarat/store/jix_t9_elapsed.hpp"
#include "baccarat/store/jix_t9_recovery_fallback.hpp"

namespace jix::baccarat {
namespace {

constexpr std::int64_t kMaxTableID = 999'999;

bool isTable(std::int64_t table) { return table >= 1 && table <= kMaxTableID; }

// Refusals whose cause ends without anyone's help: the page's own throttle runs out, a closed game
// becomes old enough to reload, the client finishes its own reconnect, a new attempt carries a new
// expiry. Any other refusal that does not hand the page back to the reader refresh is taken to name
// a state of the table or the window that a stalled game keeps until something changes.
constexpr std::array<std::string_view, 4> kPassingReasons = {"throttled", "closed-wait", "reconnecting", "expired"};

}  // namespace

JixT9QARecoveryPolicy::Outcome JixT9QARecoveryPolicy::outcomeOf(const Attempt& attempt, std::string_view state,
                                                                std::string_view reason) {
  // An uncertain answer to an attempt that allowed a reload may hide one.
  if ((state == "started" && reason == "reload") || (state == "uncertain" && attempt.allowReload)) {
    return Outcome::reloadStarted;
  }
  if (state != "blocked") {
    return Outcome::startedOrUncertain;
  }
  if (JixT9RecoveryFallback::needsReaderRefresh(state, reason) ||
      std::find(kPassingReasons.begin(), kPassingReasons.end(), reason) != kPassingReasons.end()) {
    return Outcome::blocked;
  }
  return Outcome::refusedUntilChange;
}

bool JixT9QARecoveryPolicy::Snapshot::valid() const { return context.valid() && isTable(current) && lastMessageAt > 0; }

void JixT9QARecoveryPolicy::reset() {
  snapshot_.reset();
  inFlight_.reset();
  lastAttemptAt_.reset();
  backOff_.reset();
  reader_.reset();
}

void JixT9QARecoveryPolicy::readerReported(const ReaderState& state) {
  if (reader_ != state) {
    reader_ = state;
    backOff_.reset();
  }
}

void JixT9QARecoveryPolicy::observe(const Snapshot& snapshot, JixT9Moment now) {
  if (!snapshot.context.valid() || !isTable(snapshot.current) || snapshot.lastMessageAt < 1 ||
      !withinMs(now.uptimeMs, snapshot.lastMessageUptimeMs, kSnapshotMaxAgeMs)) {
    return;
  }
  // Another page or table starts from nothing, attempt history included.
  if (snapshot_ && (snapshot_->context != snapshot.context || snapshot_->current != snapshot.current)) {
    reset();
  }
  if (reloadPause_ && !reloadPause_->context.sameOwnedView(snapshot.context)) {
    reloadPause_.reset();
  }
  // Which message came last is told by the monotonic clock: after the wall clock was set back, a
  // newer message carries an earlier stamp.
  if (snapshot_ && snapshot.lastMessageUptimeMs < snapshot_->lastMessageUptimeMs) {
    return;
  }
  snapshot_ = snapshot;
}

bool JixT9QARecoveryPolicy::eligible(JixT9Moment now, bool active, bool connected, bool switchSafe,
                                     const std::optional<JixT9StageContext>& context,
                                     std::optional<std::int64_t> current) const {
  return active && !connected && switchSafe && snapshot_ && snapshot_->valid() && context &&
         *context == snapshot_->context && current && *current == snapshot_->current &&
         now.uptimeMs >= snapshot_->lastMessageUptimeMs;
}

std::optional<JixT9QARecoveryPolicy::Attempt> JixT9QARecoveryPolicy::begin(
    JixT9Moment now, bool active, bool connected, bool switchSafe, const std::optional<JixT9StageContext>& context,
    std::optional<std::int64_t> current) {
  if (!eligible(now, active, connected, switchSafe, context, current)) {
    return std::nullopt;
  }
  auto silence = *elapsedMs(now.uptimeMs, snapshot_->lastMessageUptimeMs);
  if (silence < kReconnectSilenceMs || inFlight_) {
    return std::nullopt;
  }
  if (lastAttemptAt_) {
    auto sinceLast = elapsedMs(now.uptimeMs, *lastAttemptAt_);
    if (!sinceLast || *sinceLast <= kAttemptSpacingMs) {
      return std::nullopt;
    }
  }
  if (backOff_) {
    auto sinceRefused = elapsedMs(now.uptimeMs, backOff_->fromUptimeMs);
    if (!sinceRefused || *sinceRefused < static_cast<std::uint64_t>(backOff_->spacingMs)) {
      return std::nullopt;
    }
  }
  // A reload the driver started brings a new reader session and frame, and the reset that follows
  // forgets `lastAttemptAt`; the reloaded page is still the page just recovered, so it keeps the
  // pause.
  if (reloadPause_ && reloadPause_->context.sameOwnedView(snapshot_->context)) {
    auto sinceReload = elapsedMs(now.uptimeMs, reloadPause_->untilUptimeMs);
    if (!sinceReload || *sinceReload <= kAttemptSpacingMs) {
      return std::nullopt;
    }
  }
  Attempt attempt{.snapshot = *snapshot_,
                  .startedAt = now.wallMs,
                  .allowReload = silence >= kReloadSilenceMs,
                  .startedUptimeMs = now.uptimeMs};
  inFlight_ = attempt;
  lastAttemptAt_ = now.uptimeMs;
  return attempt;
}

bool JixT9QARecoveryPolicy::permits(const Attempt& attempt, JixT9Moment now, bool active, bool connected,
                                    bool switchSafe, const std::optional<JixT9StageContext>& context,
                                    std::optional<std::int64_t> current) const {
  return inFlight_ && *inFlight_ == attempt && withinMs(now.uptimeMs, attempt.startedUptimeMs, kAttemptRunMs) &&
         eligible(now, active, connected, switchSafe, context, current);
}

void JixT9QARecoveryPolicy::finish(const Attempt& attempt, JixT9Moment now, Outcome outcome) {
  if (!inFlight_ || *inFlight_ != attempt) {
    return;
  }
  inFlight_.reset();
  if (outcome == Outcome::blocked) {
    // The spacing counts from the attempt's start, which `lastAttemptAt` already holds.
    return;
  }
  if (outcome == Outcome::refusedUntilChange) {
    // Probing and scripting the page every few seconds changes nothing while the state it refused
    // for lasts; each such refusal doubles the wait, until the reader reports something new.
    const std::int64_t spacing = backOff_ ? std::min(backOff_->spacingMs * 2, kMaxBackOffMs) : kFirstBackOffMs;
    backOff_ = BackOff{.fromUptimeMs = attempt.startedUptimeMs, .spacingMs = spacing};
    return;
  }
  backOff_.reset();
  if (now.uptimeMs >= attempt.startedUptimeMs) {
    // Saturate rather than overflow for a clock at the far end of the range; the pause then
    // simply lasts for the rest of that range.
    lastAttemptAt_ = now.uptimeMs > std::numeric_limits<std::int64_t>::max() - kPauseAfterAttemptMs
                         ? std::numeric_limits<std::int64_t>::max()
                         : now.uptimeMs + kPauseAfterAttemptMs;
    if (outcome == Outcome::reloadStarted) {
      reloadPause_ = ReloadPause{.context = attempt.snapshot.context, .untilUptimeMs = *lastAttemptAt_};
    }
  }
}

void JixT9QARecoveryPolicy::expire(JixT9Moment now) {
  if (!inFlight_) {
    return;
  }
  auto age = elapsedMs(now.uptimeMs, inFlight_->startedUptimeMs);
  if (age && *age >= kAttemptExpiryMs) {
    // An answer that never came is an uncertain one.
    Attempt attempt = *inFlight_;
    finish(attempt, now, outcomeOf(attempt, "uncertain", "none"));
  }
}

}  // namespace jix::baccarat
