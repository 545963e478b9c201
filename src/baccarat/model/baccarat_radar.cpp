/*
 * Builds the radar's road, its pattern reading and its switch candidate for a table from a
 * BaccaratRadarSource, keeping no state between calls. The road is the H5 road when the source is
 * H5, else a legacy road when the store returns one, else the winners of the recorded rounds since
 * the radar epoch. radarCandidate pins a table to its round id, session id, road revision, filter
 * and match. confirmRadarCandidate recomputes each of these and passes the table to the store only
 * when none has changed.
 */
#include "baccarat/model/baccarat_radar.hpp"

#include <algorithm>
#include <limits>

#include "baccarat/model/baccarat_road_engine.hpp"

namespace jix::baccarat {

namespace {

// The winners of the rounds observed at or after `since`, in order.
std::vector<std::string> radarWinners(std::span<const T9BaccaratRound> rounds, std::int64_t since) {
  std::vector<std::string> road;
  road.reserve(rounds.size());
  for (const auto& round : rounds) {
    // A round observed exactly at `since` is kept, and passing the minimum int64 keeps every
    // round.
    if (round.observedAt >= since) {
      road.push_back(round.result.winner);
    }
  }
  return road;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // Items are joined with '|', so [banker, tie] becomes "banker|tie" and an empty list gives
      // an empty string.
      text += '|';
    }
    text += items[i];
  }
  return text;
}

}  // namespace

std::vector<T9BaccaratRound> BaccaratRadar::radarRounds(const BaccaratRadarSource& store, std::int64_t tableID) {
  const std::int64_t epoch = store.radarObservationEpoch(tableID);
  std::vector<T9BaccaratRound> rounds;
  for (const auto& round : store.observedRounds(tableID)) {
    if (round.observedAt >= epoch) {
      rounds.push_back(round);
    }
  }
  return rounds;
}

std::vector<std::string> BaccaratRadar::radarOutcomes(const BaccaratRadarSource& store, std::int64_t tableID,
                                                      std::int64_t now) {
  // The pattern window is on here, so the radar counts only rounds since the epoch, unlike the
  // full road the page can draw.
  return displayedOutcomes(store, tableID, true, now);
}

std::vector<std::string> BaccaratRadar::displayedOutcomes(const BaccaratRadarSource& store, std::int64_t tableID,
                                                          bool patternWindow, std::int64_t now) {
  if (store.sourceIsH5()) {
    return store.h5Road(tableID);
  }
  if (auto legacy = store.legacyRoad(tableID, now)) {
    return std::move(*legacy);
  }
  // The winners are read straight from the store's rounds: a copy of every round for every card
  // of the radar, once a second, cost more than the rest of the page.
  return radarWinners(store.observedRounds(tableID),
                      patternWindow ? store.radarObservationEpoch(tableID) : std::numeric_limits<std::int64_t>::min());
}

std::string BaccaratRadar::roadRevision(const BaccaratRadarSource& store, std::int64_t tableID, std::int64_t now) {
  if (store.sourceIsH5()) {
    return joined(store.h5Road(tableID));
  }
  if (const auto legacy = store.legacyRoad(tableID, now)) {
    return joined(*legacy);
  }
  const std::int64_t epoch = store.radarObservationEpoch(tableID);
  std::vector<std::string> items;
  for (const auto& round : store.observedRounds(tableID)) {
    if (round.observedAt >= epoch) {
      // Each item is tableID:roundID:winner, for example "12:r5:banker", so two rounds with the
      // same winner still give different revisions.
      items.push_back(std::to_string(round.tableID) + ":" + round.roundID + ":" + round.result.winner);
    }
  }
  return joined(items);
}

BaccaratRadarReading BaccaratRadar::radarReading(const BaccaratRadarSource& store, const T9BaccaratTable& table,
                                                 std::int64_t now) {
  BaccaratRadarReading reading;
  reading.table = table;
  reading.fresh = store.tableIsFresh(table, now);
  const auto road = radarOutcomes(store, table.id, now);
  // Patterns are matched only on a fresh table that needs no review and whose status does not
  // withhold them; otherwise reading.matches keeps its default value.
  if (reading.fresh && !table.needsReview && !BaccaratRadarReading::withholdsPatterns(table.status)) {
    reading.matches = BaccaratRoadEngine::matches(road);
  }
  // Ties are left out of the observed count, so a road [banker, tie, player] counts 2.
  reading.observedCount =
      std::count_if(road.begin(), road.end(), [](const std::string& item) { return item != "tie"; });
  return reading;
}

std::optional<BaccaratRadarCandidate> BaccaratRadar::radarCandidate(const BaccaratRadarSource& store,
                                                                    std::int64_t tableID, BaccaratRoadFilter filter,
                                                                    std::int64_t now) {
  if (!store.canSelectCandidate(tableID)) {
    return std::nullopt;
  }
  const auto* table = store.table(tableID);
  if (table == nullptr) {
    return std::nullopt;
  }
  auto match = radarReading(store, *table, now).match(filter);
  // Under the all filter a table is a candidate even without a match, while any other filter needs
  // one.
  if (filter != BaccaratRoadFilter::all && !match) {
    return std::nullopt;
  }
  return BaccaratRadarCandidate{tableID, table->roundID,  store.sessionID(), roadRevision(store, tableID, now),
                                filter,  std::move(match)};
}

bool BaccaratRadar::confirmRadarCandidate(BaccaratRadarSource& store, const BaccaratRadarCandidate& candidate,
                                          std::int64_t now) {
  if (candidate.sessionID != store.sessionID()) {
    return false;
  }
  const auto* table = store.table(candidate.tableID);
  if (table == nullptr || table->roundID != candidate.roundID) {
    return false;
  }
  // A new round or a changed road since the candidate was built changes the revision and rejects
  // the confirmation.
  if (roadRevision(store, candidate.tableID, now) != candidate.roadRevision) {
    return false;
  }
  if (!store.canSelectCandidate(candidate.tableID)) {
    return false;
  }
  // The match is recomputed and compared in full, so a changed pattern result also rejects the
  // candidate.
  if (radarReading(store, *table, now).match(candidate.filter) != candidate.match) {
    return false;
  }
  return store.confirmCandidate(candidate.tableID);
}

}  // namespace jix::baccarat
