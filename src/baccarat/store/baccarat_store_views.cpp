// What the table store shows of its tables: the selection, the roads the radar reads, and the
// shoe ledgers and forecasts of the selected table.

#include <algorithm>

#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/baccarat_store.hpp"

namespace jix::baccarat {

namespace {

using Status = BaccaratStatusTable;

}  // namespace

// ---- Table selection -------------------------------------------------------------------------

void BaccaratStore::view(std::int64_t tableID) {
  // An unknown table is ignored, and choosing the table already viewed returns before any batch
  // starts, so no change is marked.
  if (!tables_.contains(tableID) || manualTableID_ == tableID) {
    return;
  }
  // The batch object lives until the function returns, so the new selection and its change mark
  // fall inside one batch.
  auto batch = changes_.batch();
  manualTableID_ = tableID;
  changes_.markChanged();
}

void BaccaratStore::followGame() {
  // With no manual choice the selection already follows the active table, so nothing changes and
  // nothing is marked.
  if (!manualTableID_) {
    return;
  }
  auto batch = changes_.batch();
  manualTableID_.reset();
  changes_.markChanged();
}

// The checks run in a fixed order and the first one that fails gives the result: a missing table
// reports missing even while disconnected, and a disconnected store reports that before staleness,
// review or status are looked at.
BaccaratCandidateAvailability BaccaratStore::candidateAvailability(std::int64_t tableID, std::int64_t now) const {
  const T9BaccaratTable* found = tables_.find(tableID);
  if (found == nullptr) {
    return BaccaratCandidateAvailability::missing;
  }
  if (!connected()) {
    return BaccaratCandidateAvailability::disconnected;
  }
  const T9BaccaratTable& table = *found;
  // A check time in the future also counts as stale. The bound matches tableIsFresh: with
  // kFreshForMs of 5000 and checkedAt 1000, now 5999 is fresh and now 6000 is stale.
  if (now < table.checkedAt || now - table.checkedAt > kFreshForMs - 1) {
    return BaccaratCandidateAvailability::stale;
  }
  if (table.needsReview) {
    return BaccaratCandidateAvailability::review;
  }
  // Only these four statuses block a candidate, and every other status reads as ready.
  switch (table.status) {
    case Status::kRoundCancelled: return BaccaratCandidateAvailability::cancelled;
    case Status::kShuffling: return BaccaratCandidateAvailability::shuffling;
    case Status::kTableClosed: return BaccaratCandidateAvailability::closed;
    case Status::kDealerAway: return BaccaratCandidateAvailability::dealerAway;
    default: return BaccaratCandidateAvailability::ready;
  }
}

bool BaccaratStore::canSelectCandidate(std::int64_t tableID) const {
  // This reads the clock on each call, so the same table can be selectable on one call and stale
  // on the next.
  return candidateAvailability(tableID, nowMs()) == BaccaratCandidateAvailability::ready;
}

bool BaccaratStore::confirmCandidate(std::int64_t tableID) {
  // A table that is not ready leaves any candidate confirmed earlier in place.
  if (!canSelectCandidate(tableID)) {
    return false;
  }
  // Confirming the table already confirmed returns true without marking a change.
  if (confirmedCandidateID_ != tableID) {
    auto batch = changes_.batch();
    confirmedCandidateID_ = tableID;
    changes_.markChanged();
  }
  return true;
}

void BaccaratStore::clearCandidate() {
  if (!confirmedCandidateID_) {
    return;
  }
  auto batch = changes_.batch();
  confirmedCandidateID_.reset();
  changes_.markChanged();
}

// ---- Roads and radar -------------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::table(std::int64_t tableID) const { return tables_.find(tableID); }

std::vector<std::string> BaccaratStore::h5Road(std::int64_t tableID) const {
  const BaccaratTableState* state = tables_.state(tableID);
  // An unknown table gives an empty road rather than failing.
  return state ? state->h5Road : std::vector<std::string>{};
}

std::optional<std::vector<std::string>> BaccaratStore::legacyRoad(std::int64_t tableID, std::int64_t now) const {
  const BaccaratTableState* state = tables_.state(tableID);
  if (state == nullptr || !state->legacyRoad) {
    return std::nullopt;
  }
  const std::int64_t at = state->legacyRoad->readAt;
  // A road is dropped if it was read in the future, is outside the freshness window, or was read
  // before the strategy observation epoch or the table's last shuffle. With no shuffle recorded
  // the shuffle floor is -1, so only the strategy epoch limits it.
  if (now < at || now - at > kFreshForMs - 1 || at < strategyObservationEpoch_ ||
      at < tables_.epochs(tableID).shuffleAt.value_or(-1)) {
    return std::nullopt;
  }
  return state->legacyRoad->tokens;
}

std::optional<std::vector<std::string>> BaccaratStore::legacyRoad(std::int64_t tableID) const {
  return legacyRoad(tableID, nowMs());
}

std::vector<std::string> BaccaratStore::displayedOutcomes(std::int64_t tableID, bool patternWindow) const {
  // This and the three radar calls below pass the store itself and a clock reading from nowMs().
  return BaccaratRadar::displayedOutcomes(*this, tableID, patternWindow, nowMs());
}

BaccaratRadarReading BaccaratStore::radarReading(const T9BaccaratTable& table) const {
  return BaccaratRadar::radarReading(*this, table, nowMs());
}

std::optional<BaccaratRadarCandidate> BaccaratStore::radarCandidate(std::int64_t tableID,
                                                                    BaccaratRoadFilter filter) const {
  return BaccaratRadar::radarCandidate(*this, tableID, filter, nowMs());
}

bool BaccaratStore::confirmRadarCandidate(const BaccaratRadarCandidate& candidate) {
  return BaccaratRadar::confirmRadarCandidate(*this, candidate, nowMs());
}

// ---- Table and shoe views --------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::selectedTable() const {
  // A manual view wins over the active table. If the manually viewed table is no longer
  // registered, the result is null rather than the active table.
  const auto id = manualTableID_ ? manualTableID_ : activeTableID_;
  return id ? table(*id) : nullptr;
}

// Visibility uses its own window, kVisibleForMs, and does not look at the connection.
std::vector<T9BaccaratTable> BaccaratStore::visibleTables() const { return tables_.visible(nowMs(), kVisibleForMs); }

bool BaccaratStore::tableIsFresh(const T9BaccaratTable& table, std::int64_t now) const {
  // This is the same bound that candidateAvailability treats as stale, with the connection checked
  // first.
  return connected() && now >= table.checkedAt && now - table.checkedAt < kFreshForMs;
}

bool BaccaratStore::tableIsFresh(const T9BaccaratTable& table) const { return tableIsFresh(table, nowMs()); }

const T9ShoeLedger* BaccaratStore::modelShoe(std::int64_t tableID) const {
  // The current shoe of the analysis is used when it belongs to this table. Otherwise the table's
  // tracker ledger is used, or null comes back when neither exists. The pointer refers into
  // analysis_ and is not a copy.
  const auto& shoe = analysis_.shoe();
  if (shoe && shoe->tableID == tableID) {
    return &*shoe;
  }
  const auto& trackers = analysis_.trackers();
  const auto tracker = trackers.find(tableID);
  return tracker == trackers.end() ? nullptr : &tracker->second.ledger;
}

std::optional<T9ShoeForecast> BaccaratStore::modelForecast(std::int64_t tableID) const {
  if (!connected()) {
    return std::nullopt;
  }
  const T9ShoeLedger* ledger = modelShoe(tableID);
  const T9BaccaratTable* state = table(tableID);
  if (ledger == nullptr || state == nullptr || !tableIsFresh(*state)) {
    return std::nullopt;
  }
  // A forecast is shown only once the audit file holds it.
  if (!ledger->complete() || ledger->roundID != state->roundID || analysis_.auditPending(tableID)) {
    return std::nullopt;
  }
  // Only these six raw status values let a forecast through, and any other status hides it.
  switch (state->status) {
    case 101:
    case 103:
    case 106:
    case 107:
    case 110:
    case 112: break;
    default: return std::nullopt;
  }
  // The first forecast for the ledger's round is returned whether or not it already has a result,
  // unlike currentShoeForecast.
  for (const auto& forecast : ledger->forecasts) {
    if (forecast.roundID == ledger->roundID) {
      return forecast;
    }
  }
  return std::nullopt;
}

std::optional<T9ShoeForecast> BaccaratStore::currentShoeForecast() const {
  const auto& shoe = analysis_.shoe();
  if (!connected() || !shoe) {
    return std::nullopt;
  }
  const T9BaccaratTable* selected = selectedTable();
  // The shoe must belong to both the selected table and the active table, so a manual view of
  // another table hides this forecast.
  if (selected == nullptr || !activeTableID_ || shoe->tableID != selected->id || shoe->tableID != *activeTableID_) {
    return std::nullopt;
  }
  // This is narrower than modelForecast: both the shoe and the table must be open for betting, and
  // a table that needs review is refused.
  if (shoe->status != Status::kBettingOpen || selected->status != Status::kBettingOpen ||
      selected->roundID != shoe->roundID || selected->needsReview || !shoe->complete() ||
      analysis_.auditPending(shoe->tableID)) {
    return std::nullopt;
  }
  for (const auto& forecast : shoe->forecasts) {
    // Only a forecast that has no result yet is returned, so once it settles there is none.
    if (forecast.roundID == shoe->roundID && !forecast.result) {
      return forecast;
    }
  }
  return std::nullopt;
}

std::optional<T9ShoeForecast> BaccaratStore::displayedShoeForecast() const {
  const T9BaccaratTable* selected = selectedTable();
  return selected ? modelForecast(selected->id) : std::nullopt;
}

const T9ShoeLedger* BaccaratStore::analysisShoe() const {
  const T9BaccaratTable* selected = selectedTable();
  return selected ? modelShoe(selected->id) : nullptr;
}

// This uses the same preference as modelShoe, the analysis's own shoe first and then the table's
// tracker, but over completed shoes.
const T9ShoeLedger* BaccaratStore::completedAnalysisShoe() const {
  const T9BaccaratTable* selected = selectedTable();
  if (selected == nullptr) {
    return nullptr;
  }
  const auto& completed = analysis_.completedShoe();
  if (completed && completed->tableID == selected->id) {
    return &*completed;
  }
  const auto& trackers = analysis_.trackers();
  const auto tracker = trackers.find(selected->id);
  if (tracker != trackers.end() && tracker->second.completed) {
    return &*tracker->second.completed;
  }
  return nullptr;
}

bool BaccaratStore::analysisForecastIsOpen() const {
  const T9BaccaratTable* selected = selectedTable();
  // modelForecast lets several statuses through, and this narrows the answer to a table open for
  // betting.
  return selected != nullptr && displayedShoeForecast().has_value() && selected->status == Status::kBettingOpen;
}

std::int64_t BaccaratStore::verifiedModelTableCount() const {
  std::int64_t count = 0;
  // One clock reading serves every freshness check here, while visibleTables reads the clock on
  // its own.
  const std::int64_t now = nowMs();
  for (const auto& table : visibleTables()) {
    const T9ShoeLedger* ledger = modelShoe(table.id);
    if (ledger != nullptr && ledger->complete() && tableIsFresh(table, now)) {
      ++count;
    }
  }
  return count;
}

std::string BaccaratStore::shoeCoverageText() const {
  const T9ShoeLedger* ledger = analysisShoe();
  if (ledger == nullptr) {
    // No selection, or no ledger for it, gives this fixed message even while disconnected, so the
    // disconnect message appears only when a ledger exists.
    return "此桌牌面尚未完整，連線後自動追蹤";
  }
  if (!connected()) {
    return "連線中斷，重新連接後核對本靴";
  }
  return ledger->coverageText();
}

std::span<const T9BaccaratRound> BaccaratStore::observedRounds(std::int64_t tableID) const {
  // Rounds count from the later of the last shuffle and the strategy observation epoch. With no
  // shuffle recorded the shuffle floor is 0.
  const std::int64_t since = std::max(observedShuffleAt(tableID), strategyObservationEpoch_);
  // The records keep ascending observation time, so the observed rounds are the table's tail.
  const auto rounds = rounds_.tableRecords(tableID);
  // With observedAt values of 10, 20 and 30 and since at 20, the first record not before 20 is the
  // second one, so the result holds 20 and 30.
  const auto first = std::partition_point(rounds.begin(), rounds.end(),
                                          [since](const T9BaccaratRound& record) { return record.observedAt < since; });
  // The span views the round store's own records without copying them.
  return rounds.subspan(static_cast<std::size_t>(first - rounds.begin()));
}

std::int64_t BaccaratStore::observedShuffleAt(std::int64_t tableID) const {
  return tables_.epochs(tableID).shuffleAt.value_or(0);
}

BaccaratObservationSummary BaccaratStore::observation(std::int64_t tableID) const {
  std::vector<T9BaccaratResult> results;
  for (const auto& record : observedRounds(tableID)) {
    // The results keep the rounds' order of observation.
    results.push_back(record.result);
  }
  return BaccaratObservationSummary::make(results);
}

// ---- Odds ------------------------------------------------------------------------------------

void BaccaratStore::prepareAnalysis() { analysis_.prepareReference(); }

}  // namespace jix::baccarat
