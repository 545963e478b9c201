/*
 * Keeps one Attempt per attempt key. reserve admits the action, checks the delivery state and
 * time, then either opens a new key or reopens a finished, retryable one, and marks it in flight.
 * finish closes the in-flight attempt and decides whether it may be retried. Each successful
 * reserve needs a finish with the same action, frame id, nonce and epoch; until then the key stays
 * in flight and refuses further reads.
 */
#include "automation/jix_atg_auto_history_gate.hpp"

#include <string>

#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::automation {

namespace {

// reserve refuses any time below 1 or above this bound.
constexpr std::int64_t kMaxTimestamp = 99'999'999'999'999;

}  // namespace

bool JixAtgAutoHistoryGate::admits(const JixPendingAction& action, std::string_view frameID, std::string_view nonce,
                                   std::uint64_t connectionEpoch) {
  // finish applies the same check, so an action that fails it is never recorded and cannot be
  // finished.
  return action.valid() && action.kind == JixPendingAction::kSlotSpin && action.accountRef == kTestAccountRef &&
         JixPendingActionJournal::isGoldenSethSpin(action) && action.contextHash.has_value() &&
         platform::text::isLowerHex(action.id, 32) && platform::text::isLowerHex(action.scope, 24) &&
         platform::web::reader::isAlphanumericFrameID(frameID) && platform::web::reader::isNonce(nonce) &&
         connectionEpoch != 0;
}

std::string JixAtgAutoHistoryGate::attemptKey(const JixPendingAction& action, std::string_view frameID,
                                              std::string_view nonce, std::uint64_t connectionEpoch) {
  // Any change to the id, context hash, frame, nonce or epoch gives a new key, so a reconnect
  // starts a fresh budget.
  return JixPendingAction::contextDigest(
      {action.id, action.contextHash, std::string(frameID), std::string(nonce), std::to_string(connectionEpoch)});
}

bool JixAtgAutoHistoryGate::reserve(const JixPendingAction& action, JixPendingActionJournal::DeliveryState delivery,
                                    std::string_view frameID, std::string_view nonce, std::uint64_t connectionEpoch,
                                    std::int64_t now) {
  if (now < 1 || now > kMaxTimestamp || !admits(action, frameID, nonce, connectionEpoch) ||
      delivery != JixPendingActionJournal::DeliveryState::dispatching) {
    return false;
  }
  const std::string key = attemptKey(action, frameID, nonce, connectionEpoch);
  int count = 1;
  if (const auto found = attempted_.find(key); found != attempted_.end()) {
    const Attempt& attempt = found->second;
    // A clock that went backwards (lastAt later than now) must not reopen the spacing.
    if (attempt.inFlight || attempt.complete || attempt.count >= kMaxAttempts || attempt.lastAt > now ||
        now - attempt.lastAt < kAttemptSpacingMs) {
      return false;
    }
    // Example: starts at 0 ms and, after a retryable finish, at 5000 ms give counts 1 and 2; a
    // start at 4999 ms would be refused.
    count = attempt.count + 1;
  } else if (attempted_.size() >= kMaxKeys) {
    // Only new keys stop at the cap; keys already in the map can still be retried.
    return false;
  }
  attempted_[key] = Attempt{count, now, true, false};
  return true;
}

void JixAtgAutoHistoryGate::finish(const JixPendingAction& action, std::string_view frameID, std::string_view nonce,
                                   std::uint64_t connectionEpoch, bool retryable) {
  if (!admits(action, frameID, nonce, connectionEpoch)) {
    return;
  }
  const auto found = attempted_.find(attemptKey(action, frameID, nonce, connectionEpoch));
  if (found == attempted_.end() || !found->second.inFlight) {
    return;
  }
  Attempt& attempt = found->second;
  attempt.inFlight = false;
  // Example: a retryable finish at count 3 still marks the attempt complete, because 3 is not
  // below kMaxAttempts.
  attempt.complete = !(retryable && attempt.count < kMaxAttempts);
}

}  // namespace jix::automation
