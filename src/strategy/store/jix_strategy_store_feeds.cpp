/*
 * Adapts the session's baccarat, companion, RSG and room scout stores to the strategy feed
 * interfaces. Most calls forward unchanged, and store records are copied field by field into the
 * feeds' own Record, Current and Display values. The RSG adapter also reports absolute record
 * positions that count the records its store has dropped, so positions stay comparable from one
 * call to the next while the lineage holds.
 */
#include "strategy/store/jix_strategy_store_feeds.hpp"

#include <algorithm>

#include "baccarat/store/baccarat_store.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"

namespace jix::strategy {

std::optional<std::int64_t> BaccaratStoreFeed::activeTableID() const { return store_.activeTableID(); }
const baccarat::T9BaccaratTable* BaccaratStoreFeed::table(std::int64_t id) const { return store_.tables().find(id); }
const std::vector<baccarat::T9BaccaratRound>& BaccaratStoreFeed::records() const { return store_.records(); }
std::int64_t BaccaratStoreFeed::observedShuffleAt(std::int64_t tableID) const {
  return store_.observedShuffleAt(tableID);
}
std::int64_t BaccaratStoreFeed::strategyObservationEpoch() const { return store_.strategyObservationEpoch(); }
std::string BaccaratStoreFeed::sessionID() const { return store_.sessionID(); }
bool BaccaratStoreFeed::connected() const { return store_.connected(); }

std::optional<std::string> CompanionStoreFeed::game() const { return store_.game(); }
// Empty when the companion store has no live view; otherwise only stake, room, spin id and the
// free flag are copied out.
std::optional<JixStrategyCompanionFeed::Current> CompanionStoreFeed::current() const {
  const auto& current = store_.current();
  if (!current) return std::nullopt;
  return Current{current->stake, current->room, current->spinId, current->freeActive};
}
std::int64_t CompanionStoreFeed::strategyObservationEpoch() const { return store_.strategyObservationEpoch(); }
// Each call builds a new vector from the store's verified records for that game and room, in the
// store's order.
std::vector<JixStrategyCompanionFeed::Record> CompanionStoreFeed::verifiedRecords(const std::string& game,
                                                                                  const std::string& room) const {
  std::vector<Record> records;
  for (const auto& record : store_.verifiedRecords(game, room)) {
    records.push_back(
        {record.id(), record.startedAt, record.settledAt, record.cost, record.payout, record.freeAwarded});
  }
  return records;
}
// Counts every stored record of that game and room; unlike verifiedRecords, no review filter is
// applied here.
std::size_t CompanionStoreFeed::recordCount(const std::string& game, const std::string& room) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      store_.records(), [&](const auto& record) { return record.game == game && record.room == room; }));
}
bool CompanionStoreFeed::connected() const { return store_.connected(); }
std::string CompanionStoreFeed::state() const { return store_.state(); }
bool CompanionStoreFeed::hasPendingRound() const { return store_.pending().has_value(); }
bool CompanionStoreFeed::saveFailed() const { return store_.saveFailed(); }

std::optional<std::string> RsgStoreFeed::activeGame() const { return store_.activeGame(); }
bool RsgStoreFeed::hooked() const { return store_.hooked(); }
std::int64_t RsgStoreFeed::observationEpoch() const { return store_.observationEpoch(); }
namespace {

// Shared by verifiedRecords and forEachRecordIn, so both yield the same fields, the mode included.
JixStrategyRsgFeed::Record rsgFeedRecord(const slots::RsgRecordedRound& record) {
  return {record.id(), record.startedAt, record.settledAt, record.cost, record.payout, record.freeGame, record.mode};
}

}  // namespace

std::vector<JixStrategyRsgFeed::Record> RsgStoreFeed::verifiedRecords(const std::string& game) const {
  std::vector<Record> records;
  for (const auto& record : store_.verifiedRecords(game)) records.push_back(rsgFeedRecord(record));
  return records;
}
// Positions are absolute: the first held record sits at the number of records dropped. With 100
// dropped and 50 held, the span is [100, 150), returned with the records' lineage and the game's
// count of review scope changes.
JixStrategyRsgFeed::Span RsgStoreFeed::recordSpan(const std::string& game) const {
  const std::uint64_t first = store_.recordsDropped();
  return {store_.recordsLineage(), store_.reviewScopeChanges(game), first, first + store_.records().size()};
}
// Clamps [from, to) to the held positions and visits only records of the given game. Each entry
// carries its absolute position and is marked verified when the review check does not flag it.
// Example: with 100 dropped and 50 held, from 90 and to 200 visits positions 100 to 149; positions
// below 100 are gone and are never reported.
void RsgStoreFeed::forEachRecordIn(const std::string& game, std::uint64_t from, std::uint64_t to,
                                   const std::function<void(Entry&&)>& visit) const {
  const auto& records = store_.records();
  const std::uint64_t first = store_.recordsDropped();
  // The review check is fetched once and then applied to every record in the range.
  const auto needsReview = store_.reviewCheck(game);
  const std::uint64_t end = std::min<std::uint64_t>(to, first + records.size());
  for (std::uint64_t position = std::max(from, first); position < end; ++position) {
    // Subtracting the dropped count turns the absolute position into an index into the held
    // records.
    const auto& record = records[static_cast<std::size_t>(position - first)];
    if (record.game != game) continue;
    visit({rsgFeedRecord(record), position, !needsReview(record)});
  }
}
// Counts every held record of the game, whatever its review state.
std::size_t RsgStoreFeed::recordCount(const std::string& game) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(store_.records(), [&](const auto& record) { return record.game == game; }));
}
bool RsgStoreFeed::saveFailed() const { return store_.saveFailed(); }
std::optional<std::string> RsgStoreFeed::reviewGame() const { return store_.reviewGame(); }
std::string RsgStoreFeed::phase() const { return store_.phase(); }
bool RsgStoreFeed::hasPendingCost() const { return store_.pendingCost().has_value(); }
bool RsgStoreFeed::pendingFreeGame() const { return store_.pendingFreeGame(); }

std::optional<std::string> RoomScoutFeed::game() const { return store_.game(); }
bool RoomScoutFeed::thorConnected() const { return store_.thorConnected(); }
// Empty when the scout has no display reading; otherwise only stake and mode are copied out.
std::optional<JixStrategyRoomFeed::Display> RoomScoutFeed::thorHUD() const {
  const auto& hud = store_.thorHUD();
  if (!hud) return std::nullopt;
  return Display{hud->stake, hud->mode};
}

}  // namespace jix::strategy
