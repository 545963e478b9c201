// Table events of the table store: a "table" message is checked, merged into the table's state,
// its result judged, recorded or turned into a conflict, and the table published. Finals that
// arrive late or only from the page history take their own, stricter road.

#include <algorithm>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/baccarat_reader_fields.hpp"
#include "baccarat/store/baccarat_store.hpp"

namespace jix::baccarat {

namespace {

using Fields = BaccaratReaderFields;
using Status = BaccaratStatusTable;

// The H5 road of a late final against the table's stored road: the stored one begins with the
// reading, or both are full and the stored one has scrolled by up to 32 rounds since.
bool roadsLineUp(const std::vector<std::string>& reading, const std::vector<std::string>& stored) {
  if (reading.empty() || stored.empty()) {
    return false;
  }
  if (stored.size() >= reading.size() && std::equal(reading.begin(), reading.end(), stored.begin())) {
    return true;
  }
  constexpr std::size_t kFull = Fields::kMaxRoadTokens;
  if (stored.size() != kFull || reading.size() != kFull) {
    return false;
  }
  for (std::size_t shown = kFull - 1; shown >= kFull - 32; --shown) {
    if (std::equal(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(shown),
                   reading.begin() + static_cast<std::ptrdiff_t>(kFull - shown))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool BaccaratStore::TableReading::final() const { return Status::isFinal(status); }

void BaccaratStore::remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                             std::int64_t observedAt) {
  rounds_.remember(result, tableID, roundID, observedAt, nowMs());
  changes_.markChanged();
}

std::int64_t BaccaratStore::acceptedAt(const T9BaccaratRound& record) const {
  return rounds_.acceptedAt(record.id(), nowMs());
}

bool BaccaratStore::laterRoundRecorded(std::int64_t tableID, const std::string& roundID, std::int64_t since) const {
  // The table's round as its live events last reported it; late finals and shoe rows, which may
  // name earlier rounds, never change it.
  const T9BaccaratTable* current = table(tableID);
  if (current == nullptr || current->roundID == roundID) {
    return false;
  }
  const std::string key = BaccaratRoundKey::make(tableID, current->roundID);
  return rounds_.contains(tableID, current->roundID) && rounds_.acceptedAt(key, 0) >= since;
}

void BaccaratStore::mergeFieldNames(std::set<std::string>& names, const std::vector<std::string>& given) {
  const std::size_t looked = std::min(given.size(), kFieldNamesLookedAt);
  for (std::size_t index = 0; index < looked; ++index) {
    if (Fields::isFieldName(given[index]) && !names.contains(given[index])) {
      names.insert(given[index]);
    }
  }
  while (names.size() > kMaxFieldNames) {
    names.erase(std::prev(names.end()));
  }
}

BaccaratStore::Refused BaccaratStore::receiveTable(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  const std::string& origin = from.origin;
  // Check: nothing changes before the source is accepted.
  const auto reading = readTableEvent(event, origin);
  if (!reading) {
    return BaccaratRefusal::badTableEvent;
  }
  if (event.historyOnly.value_or(false)) {
    // T9 finals never come from the page history. (Only T9 pages send H5 events, so a history
    // final is never one.)
    if (!fromPinnedSource(event, from)) {
      return BaccaratRefusal::notPinnedSource;
    }
    if (platform() == JixBaccaratPlatform::t9) {
      return BaccaratRefusal::historyFinalRefused;
    }
    return receiveLateFinal(event, *reading);
  }
  if (const Refused refused = checkRoad(event, *reading)) {
    return refused;
  }
  if (fromPinnedSource(event, from)) {
    const BaccaratTableState* known = tables_.state(reading->tableID);
    if (known != nullptr && reading->at < known->lastEventAt) {
      return receiveLateFinal(event, *reading);
    }
  }
  if (!acceptSource(event.frameID, origin, reading->at, from.frame)) {
    return BaccaratRefusal::sourceNotSwitched;
  }
  if (historyLoading_) {
    // The event is the first of an origin whose history is now being read: the rest of it waits
    // for those records, as the messages after it do. The source is this reader's from now on,
    // as the merge would have made it, so that the event finds it pinned when it is taken.
    sourceOrigin_ = origin;
    sourceIsH5_ = reading->h5;
    lastReceivedUptimeMs_ = uptimeMs();
    deferred_.push_back({DeferredCall::Kind::message, event, from, nowMs()});
    return std::nullopt;
  }

  // Merge: nothing below refuses the event.
  changes_.markChanged();
  BaccaratTableState& state = mergeTableEvent(event, origin, *reading);
  // Accept.
  const ResultVerdict verdict = judgeResult(event, *reading);
  if (!reading->h5 && verdict.review) {
    state.legacyRoad.reset();
  }
  // Record.
  const RecordOutcome outcome = recordResult(*reading, verdict);
  publishTable(state, event, *reading, outcome);
  if (outcome.recordChanged) {
    historyChanged();
    // The write may have merged a conflict from another writer's file.
    if (reading->final() && rounds_.isConflict(reading->key)) {
      markForReview(state, reading->at + 1);
    }
  }
  tables_.evictBeyondCap(activeTableID_, manualTableID_);
  trackOtherShoe(event, origin, *reading);
  analysis_.updateFollowed();
  refreshBudget();
  refreshGuide();
  return std::nullopt;
}

std::optional<BaccaratStore::TableReading> BaccaratStore::readTableEvent(const T9BaccaratEvent& event,
                                                                         const std::string& origin) const {
  if (!event.tableId || !Fields::isTableID(*event.tableId) || !event.roundId) {
    return std::nullopt;
  }
  const std::string& roundID = *event.roundId;
  std::string key = BaccaratRoundKey::make(*event.tableId, roundID);
  // The round key of this event may become a record or a conflict entry of the history file, so
  // it must pass the very rule that file is read back with: a key the reader refuses (a T9 round
  // made of zeros, say) would make the file unreadable at the next start and stop every later
  // write of this origin.
  if (!validRoundKey(key, origin)) {
    return std::nullopt;
  }
  if (!event.gameStatus || !Fields::isKnownStage(*event.gameStatus)) {
    return std::nullopt;
  }
  return TableReading{*event.tableId,           roundID,       *event.gameStatus, event.checkedAt,
                      event.h5.value_or(false), std::move(key)};
}

BaccaratStore::Refused BaccaratStore::checkRoad(const T9BaccaratEvent& event, const TableReading& reading) {
  if (reading.h5) {
    if (!event.road || !Fields::isRoad(*event.road)) {
      return BaccaratRefusal::badRoad;
    }
    // Results are taken only from the table the game shows.
    if ((event.result || event.resultNeedsReview.value_or(false)) && event.activeTableId != reading.tableID) {
      return BaccaratRefusal::hiddenTableResult;
    }
    return std::nullopt;
  }
  if (!event.roadStatus) {
    return std::nullopt;
  }
  const std::string& roadStatus = *event.roadStatus;
  if (roadStatus == "valid" ? event.road && Fields::isRoad(*event.road)
                            : (roadStatus == "missing" || roadStatus == "invalid") && !event.road) {
    return std::nullopt;
  }
  return BaccaratRefusal::badRoad;
}

BaccaratTableState& BaccaratStore::mergeTableEvent(const T9BaccaratEvent& event, const std::string& origin,
                                                   const TableReading& reading) {
  const std::int64_t tableID = reading.tableID;
  const std::int64_t at = reading.at;
  sourceOrigin_ = origin;
  sourceIsH5_ = reading.h5;
  if (event.tableLabel) {
    // The reader repeats each table's label in every event; a label already taken was checked
    // when it was, and taking it again would change nothing.
    const auto& names = tables_.names();
    const auto named = names.find(tableID);
    if ((named == names.end() || named->second != *event.tableLabel) && Fields::isLabel(*event.tableLabel)) {
      tables_.setName(tableID, *event.tableLabel);
    }
  }
  const T9BaccaratTable* previous = tables_.find(tableID);
  // A table silent long enough to go stale starts a new radar epoch.
  if (previous != nullptr && at - previous->checkedAt >= kFreshForMs) {
    tables_.epochsFor(tableID).radar = at;
  }
  if (reading.status == Status::kShuffling && (previous == nullptr || previous->status != Status::kShuffling)) {
    tables_.epochsFor(tableID).shuffleAt = at;
  }
  BaccaratTableState& state = tables_.stateFor(tableID);
  if (reading.h5) {
    state.h5Road = *event.road;
  } else if (reading.status == Status::kShuffling || event.roadStatus == "invalid") {
    state.legacyRoad.reset();
  } else if (event.roadStatus == "valid") {
    // The road changes once a round while the reader repeats it many times a second: an equal
    // road only takes the new reading time instead of a copy of every token.
    if (state.legacyRoad && state.legacyRoad->tokens == *event.road) {
      state.legacyRoad->readAt = at;
    } else {
      state.legacyRoad = BaccaratTableState::LegacyRoad{*event.road, at};
    }
  }
  if (event.publicFields) {
    mergeFieldNames(tableFieldNames_, event.publicFields->table);
    mergeFieldNames(resultFieldNames_, event.publicFields->result);
  }
  isPresent_ = true;
  lastReceivedUptimeMs_ = uptimeMs();
  if (at > lastMessageAt_) {
    noteMessageTime(at);
  }
  if (at >= lastActiveAt_) {
    activeTableID_ = event.activeTableId;
    lastActiveAt_ = at;
  }
  return state;
}

BaccaratStore::ResultVerdict BaccaratStore::judgeResult(const T9BaccaratEvent& event,
                                                        const TableReading& reading) const {
  const bool final = reading.final();
  const bool hasRoad = event.road && !event.road->empty();
  // The result must end the road it came with; the H5 client always sends one.
  bool agreesWithRoad = true;
  if (reading.h5) {
    agreesWithRoad = event.result && hasRoad && event.road->back() == event.result->winner;
  } else if (hasRoad && event.result) {
    agreesWithRoad = event.road->back() == event.result->winner;
  }
  const bool doubted = event.resultNeedsReview.value_or(false);
  ResultVerdict verdict;
  if (final && event.result && event.result->valid() && !doubted && acceptsRound(platform(), reading.roundID) &&
      agreesWithRoad) {
    verdict.accepted = event.result;
  }
  if (event.roadStatus == "invalid") {
    verdict.review = true;
  } else if (!final) {
    verdict.review = false;
  } else if (doubted) {
    verdict.review = true;
  } else if (event.road) {
    verdict.review = event.result.has_value() && !verdict.accepted;
  } else {
    verdict.review = !verdict.accepted;
  }
  return verdict;
}

BaccaratStore::RecordOutcome BaccaratStore::recordResult(const TableReading& reading, const ResultVerdict& verdict) {
  const std::int64_t tableID = reading.tableID;
  const std::string& roundID = reading.roundID;
  const std::string& key = reading.key;
  RecordOutcome outcome{verdict.accepted, false, false};
  const auto turnIntoConflict = [&] {
    rounds_.withdraw(tableID, roundID);
    rounds_.flagConflicts();
    outcome.recordChanged = true;
  };
  if (reading.status == Status::kRoundCancelled) {
    if (rounds_.contains(tableID, roundID)) {
      rounds_.flagConflicts();
      outcome.recordChanged = true;
    } else {
      // Local time, as the confirmation of a manual bet on this round is.
      rounds_.noteCancelled(key, nowMs());
      if (!rounds_.isConflict(key)) {
        outcome.recordChanged = true;
      }
    }
    rounds_.withdraw(tableID, roundID);
  }
  if ((reading.h5 || platform() != JixBaccaratPlatform::t9) && verdict.review && rounds_.seen(key) != nullptr) {
    turnIntoConflict();
  }
  bool dropped = false;
  if (outcome.accepted) {
    const T9BaccaratResult* seen = rounds_.seen(key);
    if (rounds_.isConflict(key) || (seen != nullptr && !(*seen == *outcome.accepted))) {
      turnIntoConflict();
      dropped = true;
    } else if (seen == nullptr) {
      remember(*outcome.accepted, tableID, roundID, reading.at);
      outcome.recordChanged = true;
    }
  }
  if (reading.final() && rounds_.isConflict(key)) {
    dropped = dropped || outcome.accepted.has_value();
    outcome.accepted.reset();
  }
  outcome.flagged = verdict.review || dropped || (reading.final() && rounds_.isConflict(key));
  if (outcome.flagged) {
    // The radar reads none of this table's rounds up to now.
    BaccaratTableEpochs& epochs = tables_.epochsFor(tableID);
    epochs.radar = std::max(epochs.radar, reading.at + 1);
  }
  return outcome;
}

void BaccaratStore::publishTable(BaccaratTableState& state, const T9BaccaratEvent& event, const TableReading& reading,
                                 const RecordOutcome& outcome) {
  // An H5 table's time is when its state last changed: the client repeats an unchanged table.
  std::int64_t shownSince = reading.at;
  if (reading.h5) {
    const auto& kept = state.h5;
    std::optional<T9BaccaratResult> shownResult = outcome.accepted;
    if (!shownResult && kept && kept->state.roundID == reading.roundID && kept->state.status == reading.status &&
        !outcome.flagged) {
      shownResult = kept->state.result;
    }
    T9H5TableState shown{reading.roundID, reading.status, *event.road, shownResult, outcome.flagged};
    shownSince = kept && kept->state == shown ? kept->changedAt : reading.at;
    state.h5 = BaccaratTableState::H5Reading{std::move(shown), shownSince};
  } else {
    state.h5.reset();
  }
  state.lastEventAt = reading.at;
  state.table =
      T9BaccaratTable{reading.tableID, reading.roundID, reading.status, outcome.accepted, outcome.flagged, shownSince};
}

void BaccaratStore::trackOtherShoe(const T9BaccaratEvent& event, const std::string& origin,
                                   const TableReading& reading) {
  // Other tables' shoes, followed from their public roads on the production legacy client.
  if (!features_.video || reading.h5 || origin != this->origin() || !event.standardTable.value_or(false) ||
      !event.activeTableId || event.roadStatus != "valid" || !event.road) {
    return;
  }
  if (activeTableID_ == reading.tableID) {
    analysis_.stopTracking(reading.tableID);
    return;
  }
  std::optional<T9BaccaratResult> shoeFinal;
  if (event.shoeFinal && event.shoeFinal->valid()) {
    shoeFinal = event.shoeFinal;
  }
  analysis_.track(reading.tableID, reading.roundID, reading.status, *event.road, shoeFinal, reading.at);
}

void BaccaratStore::markForReview(BaccaratTableState& state, std::int64_t radarEpoch) {
  state.table.result.reset();
  state.table.needsReview = true;
  BaccaratTableEpochs& epochs = tables_.epochsFor(state.table.id);
  epochs.radar = std::max(epochs.radar, radarEpoch);
}

void BaccaratStore::flagForReview(std::int64_t tableID, const std::string& roundID) {
  rounds_.withdraw(tableID, roundID);
  rounds_.flagConflicts();
  if (BaccaratTableState* state = tables_.state(tableID)) {
    markForReview(*state, state->table.checkedAt + 1);
  }
  changes_.markChanged();
  historyChanged();
}

BaccaratStore::Refused BaccaratStore::receiveLateFinal(const T9BaccaratEvent& event, const TableReading& reading) {
  if (!connected() || !reading.final()) {
    return BaccaratRefusal::lateFinalRefused;
  }
  const JixBaccaratPlatform sourcePlatform =
      sourceOrigin_ ? platformFor(*sourceOrigin_).value_or(JixBaccaratPlatform::t9) : JixBaccaratPlatform::t9;
  const std::int64_t tableID = reading.tableID;
  const std::string& roundID = reading.roundID;
  if (!acceptsRound(sourcePlatform, roundID) || rounds_.isConflict(reading.key)) {
    return BaccaratRefusal::lateFinalRefused;
  }
  if (event.resultNeedsReview.value_or(false)) {
    flagForReview(tableID, roundID);
    return std::nullopt;
  }
  if (!event.result) {
    return BaccaratRefusal::lateFinalRefused;
  }
  const T9BaccaratResult& result = *event.result;
  if (!result.valid() || (reading.h5 && (!event.road || event.road->empty() || event.road->back() != result.winner))) {
    flagForReview(tableID, roundID);
    return std::nullopt;
  }
  if (const T9BaccaratResult* seen = rounds_.seen(reading.key)) {
    if (!(*seen == result)) {
      flagForReview(tableID, roundID);
    }
    return std::nullopt;
  }
  const auto shuffleAt = tables_.epochs(tableID).shuffleAt;
  const bool beforeShuffle = shuffleAt && reading.at < *shuffleAt;
  if (beforeShuffle || (reading.h5 && !roadsLineUp(*event.road, h5Road(tableID)))) {
    // It cannot be placed in the current shoe: nothing is recorded, and the history says so.
    rounds_.flagConflicts();
    changes_.markChanged();
    historyChanged();
    return std::nullopt;
  }
  remember(result, tableID, roundID, reading.at);
  historyChanged();
  return std::nullopt;
}

}  // namespace jix::baccarat
