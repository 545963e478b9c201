#include "baccarat/store/jix_t9_qa_recovery_policy.hpp"

#include <limits>

#include "baccarat/store/jix_t9_elapsed.hpp"

namespace jix::baccarat {
namespace {

constexpr std::int64_t kMaxTableID = 999'999;

bool isTable(std::int64_t table) { return table >= 1 && table <= kMaxTableID; }

}  // namespace

bool JixT9QARecoveryPolicy::Snapshot::valid() const {
  return context.valid() && isTable(current) && lastMessageAt > 0;
}

void JixT9QARecoveryPolicy::reset() {
  snapshot_.reset();
  inFlight_.reset();
  lastAttemptAt_.reset();
}

void JixT9QARecoveryPolicy::observe(const Snapshot& snapshot, std::int64_t now) {
  if (!snapshot.context.valid() || !isTable(snapshot.current) || snapshot.lastMessageAt < 1 ||
      !withinMs(now, snapshot.lastMessageAt, kSnapshotMaxAgeMs)) {
    return;
  }
  // Another page or table starts from nothing, attempt history included.
  if (snapshot_ && (snapshot_->context != snapshot.context || snapshot_->current != snapshot.current)) {
    reset();
  }
  if (snapshot_ && snapshot.lastMessageAt < snapshot_->lastMessageAt) {
    return;
  }
  snapshot_ = snapshot;
}

bool JixT9QARecoveryPolicy::eligible(std::int64_t now, bool active, bool connected, bool switchSafe,
                                     const std::optional<JixT9StageContext>& context,
                                     std::optional<std::int64_t> current) const {
  return active && !connected && switchSafe && snapshot_ && snapshot_->valid() && context &&
         *context == snapshot_->context && current && *current == snapshot_->current &&
         now >= snapshot_->lastMessageAt;
}

std::optional<JixT9QARecoveryPolicy::Attempt> JixT9QARecoveryPolicy::begin(
    std::int64_t now, bool active, bool connected, bool switchSafe, const std::optional<JixT9StageContext>& context,
    std::optional<std::int64_t> current) {
  if (!eligible(now, active, connected, switchSafe, context, current)) {
    return std::nullopt;
  }
  auto silence = *elapsedMs(now, snapshot_->lastMessageAt);
  if (silence < kReconnectSilenceMs || inFlight_) {
    return std::nullopt;
  }
  if (lastAttemptAt_) {
    auto sinceLast = elapsedMs(now, *lastAttemptAt_);
    if (!sinceLast || *sinceLast <= kAttemptSpacingMs) {
      return std::nullopt;
    }
  }
  Attempt attempt{.snapshot = *snapshot_, .startedAt = now, .allowReload = silence >= kReloadSilenceMs};
  inFlight_ = attempt;
  lastAttemptAt_ = now;
  return attempt;
}

bool JixT9QARecoveryPolicy::permits(const Attempt& attempt, std::int64_t now, bool active, bool connected,
                                    bool switchSafe, const std::optional<JixT9StageContext>& context,
                                    std::optional<std::int64_t> current) const {
  return inFlight_ && *inFlight_ == attempt && withinMs(now, attempt.startedAt, kAttemptRunMs) &&
         eligible(now, active, connected, switchSafe, context, current);
}

void JixT9QARecoveryPolicy::finish(const Attempt& attempt, std::int64_t now, bool startedOrUncertain) {
  if (!inFlight_ || *inFlight_ != attempt) {
    return;
  }
  inFlight_.reset();
  if (startedOrUncertain && now >= attempt.startedAt) {
    // Saturate rather than overflow for a clock at the far end of the range; the pause then
    // simply lasts for the rest of that range.
    lastAttemptAt_ = now > std::numeric_limits<std::int64_t>::max() - kPauseAfterAttemptMs
                         ? std::numeric_limits<std::int64_t>::max()
                         : now + kPauseAfterAttemptMs;
  }
}

void JixT9QARecoveryPolicy::expire(std::int64_t now) {
  if (!inFlight_) {
    return;
  }
  auto age = elapsedMs(now, inFlight_->startedAt);
  if (age && *age >= kAttemptExpiryMs) {
    Attempt attempt = *inFlight_;
    finish(attempt, now, true);
  }
}

}  // namespace jix::baccarat
