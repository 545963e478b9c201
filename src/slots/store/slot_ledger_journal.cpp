/*
 * Checks, matches, stores and groups the journal's entries for spins that started but did not
 * settle cleanly. `valid` tests an entry against the game profile table and the reading time, and
 * `matches` and `fromRecord` tie entries to settled ReaderRecords. `toJson` and `fromJson`
 * round-trip an entry, leaving out absent optional keys. SlotReviewScope folds review entries into
 * per-room and all-room sets of spin ids and start times, plus time cutoffs for entries that carry
 * neither, so `contains` can answer for a record without walking the journal.
 */
#include "slots/store/slot_ledger_journal.hpp"

#include <algorithm>
#include <limits>

#include "platform/money.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// An entry that names neither spin nor start covers what started up to this long after it was
// observed: the reader's clock may run that far ahead of ours.
constexpr std::int64_t kUnlinkedCoverMs = 6'000;

// The only four reasons an entry may carry; any other text makes `valid` refuse the entry.
bool isReason(std::string_view reason) {
  return reason == "interrupted" || reason == "ambiguous" || reason == "invalid" || reason == "incomplete";
}

// Stops at the int64 maximum where value + amount would pass it, so a bound built near the top of
// the range stays at the maximum instead of wrapping negative.
std::int64_t saturatingAdd(std::int64_t value, std::int64_t amount) {
  return value > std::numeric_limits<std::int64_t>::max() - amount ? std::numeric_limits<std::int64_t>::max()
                                                                   : value + amount;
}

}  // namespace

// Checks run cheapest first, and the first failing rule refuses the entry.
bool SlotIncompleteRound::valid(std::int64_t now) const {
  const auto& profiles = slotLedgerProfiles();
  const auto profile = profiles.find(game);
  if (profile == profiles.end() || version != profile->second.version) return false;
  // A room, when present, must be a machine number; an entry without a room is kept only as a
  // review entry.
  if (room ? !isSlotRoom(*room) : !review) return false;
  // observedAt must be positive and no more than kFutureToleranceMs past `now`.
  if (observedAt < 1 || observedAt > saturatingAdd(now, kFutureToleranceMs)) return false;
  if (startedAt && (*startedAt < 1 || *startedAt > observedAt)) return false;
  if (cost && !platform::money::isPositiveAmount(*cost)) return false;
  if (reason && !isReason(*reason)) return false;
  // An entry without a spin id passes; otherwise the id must have its game's form.
  return !spinId || isSlotSpinId(game, *spinId);
}

// Game and, when the entry names one, room must agree before either link is tried.
bool SlotIncompleteRound::matches(const ReaderRecord& record) const {
  if (record.game != game) return false;
  if (room && record.room != *room) return false;
  // A different spin id alone does not rule the record out: the start time may still name it.
  if (spinId && *spinId == record.spinId) return true;
  // An entry with neither spin id nor start time matches no record.
  return startedAt && *startedAt == record.startedAt;
}

SlotIncompleteRound SlotIncompleteRound::fromRecord(const ReaderRecord& record, std::int64_t observedAt,
                                                    std::optional<std::string> reason) {
  SlotIncompleteRound round;
  round.game = record.game;
  round.version = record.version;
  round.room = record.room;
  // Cents become currency units: 250 cents is stored as 2.5.
  round.cost = static_cast<double>(record.cost) / 100.0;
  round.freeGame = record.freeAwarded > 0;
  round.startedAt = record.startedAt;
  round.spinId = record.spinId;
  round.review = true;
  // Raised to the start time so that `valid`'s startedAt <= observedAt holds: a record started at
  // 1500 and observed at 1000 gets observedAt 1500.
  round.observedAt = std::max(observedAt, record.startedAt);
  round.reason = std::move(reason);
  return round;
}

json::Value SlotIncompleteRound::toJson() const {
  json::Value object = json::Value::object();
  object["game"] = game;
  object["version"] = version;
  if (room) object["room"] = *room;
  if (cost) object["cost"] = *cost;
  object["freeGame"] = freeGame;
  if (startedAt) object["startedAt"] = *startedAt;
  if (spinId) object["spinId"] = *spinId;
  object["review"] = review;
  object["observedAt"] = observedAt;
  if (reason) object["reason"] = *reason;
  return object;
}

// Required keys throw DecodeError when missing; absent optional keys become nullopt, matching what
// toJson leaves out.
SlotIncompleteRound SlotIncompleteRound::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  SlotIncompleteRound round;
  round.game = reader.requireString("game");
  round.version = reader.requireString("version");
  round.room = reader.optionalString("room");
  round.cost = reader.optionalDouble("cost");
  round.freeGame = reader.requireBool("freeGame");
  round.startedAt = reader.optionalInt("startedAt");
  round.spinId = reader.optionalString("spinId");
  round.review = reader.requireBool("review");
  round.observedAt = reader.requireInt("observedAt");
  round.reason = reader.optionalString("reason");
  return round;
}

// An entry with a room adds only to that room's sets. A spin id entry also records its start time,
// so a record can be covered by either. An entry with neither becomes a cutoff: observed at 10000,
// it covers every record of its room started at or before 16000, and std::max keeps the latest
// cutoff.
void SlotReviewScope::add(const SlotIncompleteRound& entry) {
  if (entry.room) {
    const std::string& room = *entry.room;
    if (entry.spinId) {
      roomSpins[room].insert(*entry.spinId);
      if (entry.startedAt) roomStarts[room].insert(*entry.startedAt);
    } else if (entry.startedAt) {
      roomStarts[room].insert(*entry.startedAt);
    } else {
      hasUnlinked = true;
      auto& cutoff = roomCutoffs[room];
      cutoff = std::max(cutoff, saturatingAdd(entry.observedAt, kUnlinkedCoverMs));
    }
    return;
  }
  if (entry.spinId) {
    allSpins.insert(*entry.spinId);
    if (entry.startedAt) allStarts.insert(*entry.startedAt);
  } else if (entry.startedAt) {
    allStarts.insert(*entry.startedAt);
  } else {
    hasUnlinked = true;
    allCutoff = std::max(allCutoff, saturatingAdd(entry.observedAt, kUnlinkedCoverMs));
  }
}

// With no unlinked entry allCutoff stays 0, which covers only start times of 0 or less, and
// isValid refuses those.
bool SlotReviewScope::contains(const ReaderRecord& record) const {
  if (record.startedAt <= allCutoff) return true;
  if (const auto it = roomCutoffs.find(record.room); it != roomCutoffs.end() && record.startedAt <= it->second) {
    return true;
  }
  if (allSpins.contains(record.spinId) || allStarts.contains(record.startedAt)) return true;
  if (const auto it = roomSpins.find(record.room); it != roomSpins.end() && it->second.contains(record.spinId)) {
    return true;
  }
  const auto it = roomStarts.find(record.room);
  return it != roomStarts.end() && it->second.contains(record.startedAt);
}

}  // namespace jix::slots
