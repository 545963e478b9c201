/*
 * Turns the public road, round, status and result of a table the user does not have open into
 * projections for the tracker's own shoe ledger. ingest first rejects malformed or out-of-order
 * input. It then handles a shuffle, which may close the finished shoe into completed and start a
 * new generation, and bridges a known final that the road does not show yet. It starts a new
 * generation when the road no longer extends the ledger's, fixes the road position of the open
 * round, and places a valid final there. The projection it builds goes to the ledger, whose answer
 * is ingest's result.
 */
#include "baccarat/model/t9_passive_shoe_tracker.hpp"

#include <algorithm>

#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/model/t9_identifiers.hpp"
#include "baccarat/model/t9_shoe_projection.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

namespace {

using Status = BaccaratStatusTable;

// Any other status makes ingest refuse the message before anything changes.
bool acceptedStatus(std::int64_t status) { return status == 0 || (status >= 100 && status <= 112 && status != 111); }

bool isPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& road) {
  return prefix.size() <= road.size() && std::equal(prefix.begin(), prefix.end(), road.begin());
}

// Compares only the overlapping start, so roads of different lengths still agree when their shared
// entries match.
bool agreeWhereBothHave(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
}

}  // namespace

std::string T9PassiveShoeTracker::randomGeneration() { return "pool-" + platform::Uuid::random().lowercase(); }

T9PassiveShoeTracker::T9PassiveShoeTracker(std::int64_t tableID, GenerationSource newGeneration)
    : tableID_(tableID), newGeneration_(std::move(newGeneration)) {
  // Every tracker starts with a ledger, so ingest always has a generation and road to compare
  // against.
  startGeneration();
}

void T9PassiveShoeTracker::startGeneration() {
  ledger = T9ShoeLedger::started(tableID_, newGeneration_());
  // Both refer to the old road, so a new shoe forgets the open round's position and any bridged
  // final.
  targetIndex.reset();
  liveTail.reset();
}

bool T9PassiveShoeTracker::ingest(const std::vector<std::string>& road, const std::string& roundID, std::int64_t status,
                                  const std::optional<T9BaccaratResult>& result, std::int64_t at) {
  if (road.size() > static_cast<std::size_t>(T9ShoeRow::kMostRoadEntries) ||
      !std::all_of(road.begin(), road.end(), [](const std::string& e) { return T9ShoeProjection::isRoadEntry(e); }) ||
      !T9Identifiers::isRoundID(roundID) || !acceptedStatus(status) || at < ledger.updatedAt) {
    return false;
  }

  bool shuffleMark = false;
  // The road as the ledger will see it; the bridge and the final may each append one entry.
  std::vector<std::string> working = road;
  if (status == Status::kShuffling) {
    shuffleMark = true;
    // Only the first shuffle message starts a new generation; while the ledger's status is already
    // shuffling, further shuffle messages keep it.
    if (ledger.status != Status::kShuffling) {
      // A shuffle right after the reconciled final of the same round closes the shoe as observed.
      const bool closesShoe = ledger.complete() && Status::isFinal(ledger.status) && !ledger.rows.empty() &&
                              ledger.rows.back().roundId == ledger.roundID && roundID == ledger.roundID && road.empty();
      if (closesShoe) {
        // The closed shoe is copied before startGeneration replaces the ledger.
        completed = ledger;
        completed->finishedAt = at;
        completed->completionBasis = T9ShoeLedger::kCompletionBasis;
      }
      startGeneration();
    }
  } else if (liveTail && liveTail->index == static_cast<std::int64_t>(road.size())) {
    // The final is known but the public road does not show it yet: bridge it, as long as the road
    // is still the one the tail belongs to.
    const bool sameRoad = road.empty() ? roundID == ledger.roundID : agreeWhereBothHave(road, ledger.road);
    if (sameRoad) {
      working.push_back(liveTail->result.winner);
    }
  }

  // A road that shrank or changed is a new shoe that arrived without a shuffle message.
  if (!isPrefix(ledger.road, working)) {
    startGeneration();
  }

  // The position is kept while the same round continues and is taken afresh otherwise. It is set
  // only while the round is open, so a round first seen after betting closed is never recorded.
  if (!(roundID == ledger.roundID && targetIndex)) {
    const bool open =
        status == Status::kNewRound || status == Status::kBettingOpen || status == Status::kBettingStopped;
    targetIndex = open ? std::optional<std::int64_t>(static_cast<std::int64_t>(working.size())) : std::nullopt;
  }

  std::optional<T9ShoeRow> record;
  if (Status::isFinal(status) && result && result->valid() && targetIndex) {
    const auto position = static_cast<std::size_t>(*targetIndex);
    bool placed = true;
    // Target 5 with a working road of 5 entries appends the winner, and one of 6 entries checks
    // entry 5. Any other length places nothing.
    if (working.size() == position) {
      working.push_back(result->winner);
    } else if (working.size() != position + 1) {
      placed = false;
    }
    if (placed) {
      // A road entry that differs from the result's winner blocks the ledger and refuses the
      // message.
      if (working[position] != result->winner) {
        ledger.blocked = "record-conflict";
        return false;
      }
      record = T9ShoeRow{*targetIndex, roundID, *result};
      // The row becomes the live tail only when the public road did not have the entry yet, so a
      // later message can bridge it.
      liveTail = road.size() == position ? record : std::nullopt;
    }
  }

  T9ShoeProjection projection;
  projection.generation = ledger.generation;
  // The anchor is the round recorded at index 0; otherwise the ledger's existing anchor is kept.
  projection.anchor = record && record->index == 0 ? std::optional<std::string>(record->roundId) : ledger.anchor;
  if (status == Status::kRoundCancelled) {
    projection.state = "blocked";
    projection.reason = "cancelled-round";
  } else {
    projection.state = "reading";
  }
  projection.shuffleObserved = shuffleMark || ledger.shuffleObserved;
  projection.road = std::move(working);
  projection.record = std::move(record);
  // The ledger decides whether to take the projection; its answer is returned as is.
  return ledger.ingest(projection, roundID, status, at);
}

}  // namespace jix::baccarat
