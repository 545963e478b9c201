/*
 * Decides whether a history read proves where the golden-seth spin that the journal holds as
 * dispatching ended and what it paid. inspect first checks the journal, then the window's origin,
 * account, version and timestamps. It scans the rows for a candidate or receipt marker of that
 * action, checks the one matching row's amounts and times, and reads the journal again. It
 * compares the reported balance only when the action stored one. The journal is read at least
 * twice, and a change between the reads sends the answer to review.
 */
#include "automation/jix_seth2_history_recovery.hpp"

#include "platform/money.hpp"
#include "platform/text.hpp"

namespace jix::automation {

namespace {

using Journal = JixPendingActionJournal;
using Kind = JixSeth2HistoryResult::Kind;

constexpr std::int64_t kMaxTimestamp = 99'999'999'999'999;
constexpr std::int64_t kCreatedAtSlackMs = 1'000;
constexpr std::int64_t kMaxObservationAgeMs = 5'000;
constexpr std::int64_t kMaxQueryDurationMs = 15'000;
constexpr std::int64_t kMinLeadBeforeActionMs = 5'000;
constexpr std::int64_t kMinRangeAfterActionMs = 1'800'000;
constexpr std::int64_t kThroughSlackMs = 1'000;
constexpr std::int64_t kEndedAtSlackMs = 5'000;
// Net and payout must stay below 10^12 cents; a value equal to the limit is already refused.
constexpr std::int64_t kMoneyLimit = 1'000'000'000'000;  // exclusive
constexpr std::int64_t kMaxBalance = platform::money::kMaxCents;

// Only a candidate carries payout, net and the free-game flag; every other answer has zeros and no
// flag.
JixSeth2HistoryResult answer(Kind kind) { return JixSeth2HistoryResult{kind, 0, 0, std::nullopt}; }

// The candidate marker of a row, else its receipt marker: present when either is, unknown when
// neither is present and one could not be checked.
Journal::MarkerCheck markerOf(const Journal& journal, const JixPendingAction& action, std::string_view roomID) {
  // The candidate marker is asked first. If candidate is unknown and receipt is present, the row
  // counts as present. If candidate is absent and receipt unknown, the row is unknown. Only two
  // absences make it absent.
  const Journal::MarkerCheck candidate = journal.checkObservedSeth2Candidate(action, roomID);
  if (candidate == Journal::MarkerCheck::present) {
    return candidate;
  }
  const Journal::MarkerCheck receipt = journal.checkRecordedReceipt(action, roomID);
  if (receipt == Journal::MarkerCheck::present) {
    return receipt;
  }
  return candidate == Journal::MarkerCheck::unknown || receipt == Journal::MarkerCheck::unknown
             ? Journal::MarkerCheck::unknown
             : Journal::MarkerCheck::absent;
}

// A window counts only when its origin matches the configured one exactly, both verifications and
// completeness are set, and account, game and version equal the action's.
bool windowTrusted(const JixSeth2HistoryWindow& window, const JixPendingAction& action, std::string_view origin) {
  return window.origin == origin && window.originVerified && window.accountVerified && window.complete &&
         window.accountRef == action.accountRef && window.game == action.game &&
         window.version == JixSeth2HistoryRecovery::kGameVersion;
}

bool timesPlausible(const JixSeth2HistoryWindow& window, std::int64_t created, std::int64_t now) {
  if (now < 1 || now > kMaxTimestamp || created > now + kCreatedAtSlackMs) {
    return false;
  }
  // The observation must be under five seconds old: now = 10 000 and observedAt = 5 000 differ by
  // exactly 5 000 and are refused.
  if (window.observedAt < 1 || window.observedAt > now || now - window.observedAt >= kMaxObservationAgeMs) {
    return false;
  }
  // The query must come no later than the observation and at most 15 seconds before it.
  if (window.queriedAt < 1 || window.queriedAt > window.observedAt ||
      window.observedAt - window.queriedAt >= kMaxQueryDurationMs) {
    return false;
  }
  // Every operand lies within ±10^14 here, so none of these sums can overflow.
  if (window.from < 1 || created - window.from < kMinLeadBeforeActionMs) {
    return false;
  }
  // The range has to start at least five seconds before the action and reach 30 minutes past it,
  // or the query time if that is earlier. With created = 1 000 000 and queriedAt = 1 200 000,
  // through must lie between 1 200 000 and 1 201 000.
  return window.through >= std::min(created + kMinRangeAfterActionMs, window.queriedAt) &&
         window.through <= window.queriedAt + kThroughSlackMs && window.through >= window.from;
}

}  // namespace

JixSeth2HistoryResult JixSeth2HistoryRecovery::inspect(const JixPendingActionJournal& journal,
                                                       const JixSeth2HistoryWindow& window, std::int64_t now,
                                                       std::string_view atgGameOrigin) {
  // The state is read without the lock: an unreadable journal goes to review, and only an empty
  // one is noPending.
  const Journal::State state = journal.state();
  if (state.kind == Journal::State::Kind::empty) {
    return answer(Kind::noPending);
  }
  if (state.kind != Journal::State::Kind::pending) {
    return answer(Kind::needsReview);
  }
  const JixPendingAction& action = *state.action;
  // A reserved or legacy action, an invalid one, another game, or one without a context hash is
  // not judged from history.
  if (journal.deliveryState() != Journal::DeliveryState::dispatching || !action.valid() ||
      !Journal::isGoldenSethSpin(action) || !action.contextHash) {
    return answer(Kind::needsReview);
  }
  const std::int64_t created = action.createdAt;
  if (!windowTrusted(window, action, atgGameOrigin) || !timesPlausible(window, created, now) ||
      window.rows.size() > kMaxRows) {
    return answer(Kind::needsReview);
  }

  const JixSeth2HistoryRow* match = nullptr;
  for (const JixSeth2HistoryRow& row : window.rows) {
    // A room id that is not 24 lowercase hexadecimal digits is skipped without a marker lookup.
    if (!platform::text::isLowerHex(row.roomID, 24)) {
      continue;
    }
    const Journal::MarkerCheck marker = markerOf(journal, action, row.roomID);
    // A marker that could not be checked (a busy lock, a read error) is a doubt, not an absence:
    // treating it as absent could turn this spin's own row into "no receipt".
    if (marker == Journal::MarkerCheck::unknown) {
      return answer(Kind::needsReview);
    }
    if (marker == Journal::MarkerCheck::present) {
      // Two rows carrying markers of this one action are ambiguous.
      if (match != nullptr) {
        return answer(Kind::needsReview);
      }
      match = &row;
    }
  }
  if (match == nullptr) {
    // Here every well-formed row was checked and none carries a marker.
    return answer(Kind::missingReceipt);
  }

  const JixSeth2HistoryRow& row = *match;
  const std::int64_t stake = row.stake;
  // The net may not take back more than the stake. The row must have ended no more than five
  // seconds before the action was created, by the observation time plus one second, and inside the
  // window's range.
  if (row.game != action.game || stake != action.amount || row.net < -stake || row.net >= kMoneyLimit ||
      row.endedAt < created - kEndedAtSlackMs || row.endedAt > window.observedAt + kThroughSlackMs ||
      row.endedAt < window.from || row.endedAt > window.through) {
    return answer(Kind::needsReview);
  }
  std::int64_t payout = 0;
  // The payout is stake plus net: a stake of 500 with net −500 pays 0, and with net 1 500 it pays
  // 2 000.
  if (__builtin_add_overflow(stake, row.net, &payout) || payout < 0 || payout >= kMoneyLimit) {
    return answer(Kind::needsReview);
  }

  // The journal may have changed while the rows were checked; the answer must hold for the state
  // it is given about.
  const Journal::State again = journal.state();
  // The same action must still be dispatching, and the matched row's marker must still be present.
  if (again.kind != Journal::State::Kind::pending || *again.action != action ||
      journal.deliveryState() != Journal::DeliveryState::dispatching ||
      markerOf(journal, action, row.roomID) != Journal::MarkerCheck::present) {
    return answer(Kind::needsReview);
  }

  if (action.balanceBefore) {
    std::int64_t expected = 0;
    // The balance must equal the stored balance minus the stake plus the payout. For 10 000 − 500
    // + 2 000, only 11 500 is accepted, and a missing or out-of-range balance is refused.
    if (!window.balanceAtQuery || *window.balanceAtQuery < 0 || *window.balanceAtQuery > kMaxBalance ||
        __builtin_sub_overflow(*action.balanceBefore, stake, &expected) ||
        __builtin_add_overflow(expected, payout, &expected) || *window.balanceAtQuery != expected) {
      return answer(Kind::needsReview);
    }
  }
  return JixSeth2HistoryResult{Kind::candidate, payout, row.net, row.freeGame};
}

}  // namespace jix::automation
