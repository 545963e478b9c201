#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace jix::slots {

// How both slot ledgers, the companion's and the RSG rounds', weigh the times their files hold
// against the clock when a profile is read. Pure.
//
// A wall clock set back between two runs leaves a profile's own files dated ahead of the reading
// time. Refusing them would make the profile unreadable and stop every later save, so the files
// are judged at the newest time they hold when that is later than the reading time.
//
// Accepting such times must not let one entry reach the records still to come: a journal entry
// that knows neither its spin nor its start covers every record of its game or machine started
// up to a margin after its time, so one dated in 2099 would hold every later record for review for
// good. Such an entry is taken as seen just before the reading: its cover ends at the reading time,
// so it still holds the history started before then, and no spin started after.
struct SlotLedgerClock {
  SlotLedgerClock() = delete;

  // How far ahead of the time it is read or reported at a ledger may date a settlement or a
  // journal entry: the allowance both ledgers give a page's clock.
  static constexpr std::int64_t kFutureToleranceMs = 6'000;

  // The latest settlement a report read at `checkedAt` may carry; the end of time instead of an
  // overflow.
  [[nodiscard]] static constexpr std::int64_t settleLimit(std::int64_t checkedAt) {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    return checkedAt > kEnd - kFutureToleranceMs ? kEnd : checkedAt + kFutureToleranceMs;
  }

  // The time files whose newest time is `newestHeld` are judged at when read at `now`, kept
  // `tolerance` short of the end of time so that `judgedAt + tolerance` cannot overflow.
  [[nodiscard]] static constexpr std::int64_t judgedAt(std::int64_t now, std::int64_t newestHeld,
                                                       std::int64_t tolerance) {
    return std::min(std::max(now, newestHeld), std::numeric_limits<std::int64_t>::max() - tolerance);
  }

  // The time a read entry that covers by time keeps: its own, or, when that lies more than
  // `tolerance` ahead of `now`, the time whose cover of `tolerance` ends at `now`.
  [[nodiscard]] static constexpr std::int64_t coverTimeOnRead(std::int64_t observedAt, std::int64_t now,
                                                              std::int64_t tolerance) {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    const std::int64_t limit = now > kEnd - tolerance ? kEnd : now + tolerance;
    return observedAt > limit ? std::max<std::int64_t>(now - tolerance, 1) : observedAt;
  }
};

}  // namespace jix::slots
