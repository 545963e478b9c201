/*
 * Keeps forecasts for baccarat shoes on the main thread. follow() feeds the followed table's
 * projections into its ledger, and track() feeds other tables' public roads into passive trackers,
 * up to kMaxTrackers of them. updateFollowed and updateTracked start odds computations on the math
 * queues, and a returning answer is locked as a forecast only if its task number and the ledger
 * generation still match. Every anchored ledger is written to its audit file through writeAudit: a
 * busy lock leaves a pending flag or set entry that the next accepted message retries, and a
 * storage failure blocks the ledger.
 */
#include "baccarat/store/baccarat_shoe_analysis.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/model/t9_shoe_audit_storage.hpp"

namespace jix::baccarat {

namespace {

using Status = BaccaratStatusTable;

// The computation that would answer for `ledger` now: its generation, open round and input.
std::string calculationKey(const T9ShoeLedger& ledger, const std::string& inputHash) {
  // Two calls yield the same key only when the generation, the open round and the input hash all
  // match, for example "g1:r42:abc". An unchanged key is how the update methods tell that a
  // computation was already started for this exact input.
  return ledger.generation + ":" + ledger.roundID + ":" + inputHash;
}

// A forecast already locked for the open round means no computation needs to start for it.
bool hasForecastFor(const T9ShoeLedger& ledger, const std::string& round) {
  return std::any_of(ledger.forecasts.begin(), ledger.forecasts.end(),
                     [&round](const T9ShoeForecast& forecast) { return forecast.roundID == round; });
}

// The shoe ended cleanly: its last round was published and reconciled, and the table now shows
// the shuffle of that same round with an empty road.
bool endedInObservedShuffle(const T9ShoeLedger& ledger, const T9ShoeProjection& projection, const std::string& roundID,
                            std::int64_t status) {
  // All of these must hold: the ledger is complete and final, its last row is the open round, the
  // table shows a shuffle for that same round with an observed shuffle and an empty road, and the
  // projection carries no record.
  return ledger.complete() && Status::isFinal(ledger.status) && !ledger.rows.empty() &&
         ledger.rows.back().roundId == ledger.roundID && status == Status::kShuffling && projection.shuffleObserved &&
         projection.road.empty() && !projection.record && roundID == ledger.roundID;
}

}  // namespace

BaccaratShoeAnalysis::BaccaratShoeAnalysis(platform::Clock& clock, platform::Scheduler& scheduler,
                                           platform::ChangeBatch& changes, const Context& context,
                                           const BaccaratHistoryFile& files, std::string origin,
                                           platform::SystemCalls& calls)
    : clock_(clock),
      scheduler_(scheduler),
      changes_(changes),
      context_(context),
      files_(files),
      origin_(std::move(origin)),
      calls_(calls),
      followedMath_(scheduler),
      trackerMath_(scheduler) {}

// ---- The followed table's shoe ---------------------------------------------------------------

bool BaccaratShoeAnalysis::follow(std::int64_t tableID, const T9ShoeProjection& projection, const std::string& roundID,
                                  std::int64_t status, std::int64_t at) {
  // Runs on every call, so a closed shoe whose write met a busy lock is tried again with the next
  // message.
  retryCompletedAudit();
  // The current ledger carries on only for the same table and generation; anything else starts a
  // new ledger below.
  if (!(shoe_ && shoe_->generation == projection.generation && shoe_->tableID == tableID)) {
    if (shoe_ && shoe_->tableID == tableID && context_.connected() &&
        endedInObservedShuffle(*shoe_, projection, roundID, status)) {
      // The page's clock may step back at a shuffle; a shoe never closes before its last update,
      // which the audit file would refuse.
      shoe_->finishedAt = std::max(at, shoe_->updatedAt);
      shoe_->completionBasis = T9ShoeLedger::kCompletionBasis;
      // The write may block the ledger on failure. The shoe is kept as the completed one only if
      // it is still complete afterwards, and it takes its pending-write flag along for
      // retryCompletedAudit.
      auditFollowed();
      if (shoe_->complete()) {
        completedShoe_ = shoe_;
        completedAuditPending_ = followedAuditPending_;
      } else {
        completedShoe_.reset();
        completedAuditPending_ = false;
      }
    }
    // The old ledger's computation and key go with it. Otherwise its answer could be locked into
    // the new ledger, or the new ledger's first input could be skipped as already computed.
    cancelFollowedTask();
    followedKey_.reset();
    shoe_ = T9ShoeLedger::started(tableID, projection.generation);
    // The new ledger owes no write yet; anything still owed belonged to the old one.
    followedAuditPending_ = false;
    changes_.markChanged();
  }
  // When the ledger refuses the projection, a ledger just started above is kept all the same.
  if (!shoe_->ingest(projection, roundID, status, at)) {
    return false;
  }
  changes_.markChanged();
  // A write still owed after a busy lock is retried only on a message whose projection carries no
  // record.
  if (followedAuditPending_ && !projection.record) {
    auditFollowed();
  }
  return true;
}

void BaccaratShoeAnalysis::blockFollowed(const std::string& reason) {
  if (shoe_) {
    shoe_->blocked = reason;
  }
}

void BaccaratShoeAnalysis::auditFollowed() {
  // Without an anchor or a profile location there is nothing to write, and the pending flag is
  // left as it was.
  if (!shoe_ || !shoe_->anchor || !files_.location()) {
    return;
  }
  // A live ledger takes the forecasts merged from the file, so forecasts only the file held come
  // back into memory.
  const AuditWrite written = writeAudit(*shoe_, MergedForecasts::adopt);
  followedAuditPending_ = written == AuditWrite::later;
  if (written == AuditWrite::failed) {
    // No forecast may be locked that the audit file does not hold.
    shoe_->blocked = "storage";
  }
  changes_.markChanged();
}

void BaccaratShoeAnalysis::retryCompletedAudit() {
  if (!completedAuditPending_ || !completedShoe_) {
    completedAuditPending_ = false;
    return;
  }
  // A closed shoe keeps its own forecasts and ignores the merged ones.
  const AuditWrite written = writeAudit(*completedShoe_, MergedForecasts::ignore);
  completedAuditPending_ = written == AuditWrite::later;
  if (written == AuditWrite::failed) {
    // As when the first write fails: a closed shoe the file cannot hold is not kept.
    completedShoe_.reset();
  }
  changes_.markChanged();
}

// The followed table answers from its flag and every other table from the tracker set; a table
// with neither answers false. Writes owed by completed shoes are not counted here.
bool BaccaratShoeAnalysis::auditPending(std::int64_t tableID) const {
  if (shoe_ && shoe_->tableID == tableID) {
    return followedAuditPending_;
  }
  return trackerAuditPending_.contains(tableID);
}

void BaccaratShoeAnalysis::updateFollowed() {
  if (!context_.connected() || !shoe_) {
    return;
  }
  const auto active = context_.activeTableID();
  // Odds are computed only while the followed table is the active one, its ledger is complete and
  // betting is open.
  if (!active || *active != shoe_->tableID || !shoe_->complete() || shoe_->status != Status::kBettingOpen) {
    return;
  }
  const auto remaining = shoe_->remaining();
  if (!remaining) {
    return;
  }
  const std::string& round = shoe_->roundID;
  if (hasForecastFor(*shoe_, round)) {
    return;
  }
  const std::string hash = shoe_->inputHash();
  std::string key = calculationKey(*shoe_, hash);
  // The key has not changed since the last start: that computation is in flight or already
  // answered. Because followedKey_ is not cleared after a failed answer, the same input is not
  // asked for again.
  if (key == followedKey_) {
    return;
  }
  followedKey_ = std::move(key);
  cancelFollowedTask();
  // The followed shoe and the trackers share one task counter. The callback compares its own
  // number with followedTask_, so an answer that was cancelled or superseded is dropped.
  const std::uint64_t task = ++nextTask_;
  followedTask_ = task;
  // The followed computation always uses slot 0 of followedMath_, which is the slot
  // cancelFollowedTask cancels.
  followedMath_.calculate(0, *remaining,
                          [this, task, generation = shoe_->generation, hash, round](std::optional<BaccaratOdds> odds) {
                            // Back on the main thread: the answer counts only if nothing it was computed for moved.
                            if (followedTask_ != task) {
                              return;
                            }
                            followedTask_.reset();
                            // The captured generation rejects odds computed for a ledger that has
                            // since been replaced, and an empty answer (a failed computation) is
                            // dropped.
                            if (!context_.connected() || !shoe_ || shoe_->generation != generation || !odds) {
                              return;
                            }
                            auto batch = changes_.batch();
                            // Only when lock takes the forecast is the audit written; a failed
                            // write then blocks the ledger.
                            if (shoe_->lock(*odds, hash, round, clock_.nowMs())) {
                              changes_.markChanged();
                              auditFollowed();
                            }
                          });
}

void BaccaratShoeAnalysis::forgetFollowed() {
  cancelFollowedTask();
  followedKey_.reset();
  shoe_.reset();
  followedAuditPending_ = false;
}

void BaccaratShoeAnalysis::forgetCompleted() {
  completedShoe_.reset();
  completedAuditPending_ = false;
}

void BaccaratShoeAnalysis::cancelFollowedTask() {
  if (followedTask_) {
    followedMath_.cancel(0);
    followedTask_.reset();
  }
}

BaccaratShoeAnalysis::AuditWrite BaccaratShoeAnalysis::writeAudit(T9ShoeLedger& ledger, MergedForecasts merged) {
  const auto& location = files_.location();
  if (!location || !ledger.anchor) {
    // Nothing to keep counts as done, so no pending flag is set and no ledger is blocked.
    return AuditWrite::done;
  }
  // The profile's base directory is opened, and created if missing, for every write.
  const auto base = platform::openTrustedDirectory(location->base, platform::CreateMissing::yes, calls_);
  if (!base.ok()) {
    return AuditWrite::failed;
  }
  auto result = T9ShoeAuditStorage::save(ledger, base.directory, location->relative, origin_, origin_, calls_);
  if (result.ok()) {
    if (merged == MergedForecasts::adopt) {
      // Only live ledgers adopt the merged forecasts; a closed shoe passes ignore.
      ledger.forecasts = std::move(result.forecasts);
    }
    return AuditWrite::done;
  }
  switch (*result.error) {
    case T9ShoeAuditStorage::Error::notAuditable:
      // Not a storage fault: the ledger is written once its rows make it auditable.
      return AuditWrite::done;
    case T9ShoeAuditStorage::Error::busy: return AuditWrite::later;
    default: return AuditWrite::failed;
  }
}

// ---- The other tables' shoes -----------------------------------------------------------------

void BaccaratShoeAnalysis::track(std::int64_t tableID, const std::string& roundID, std::int64_t status,
                                 const std::vector<std::string>& road, const std::optional<T9BaccaratResult>& result,
                                 std::int64_t at) {
  // Nothing is tracked while disconnected, and the active table is left to follow().
  if (!context_.connected() || context_.activeTableID() == tableID) {
    return;
  }
  // At the cap a new table is ignored, while tables already tracked keep being fed.
  if (trackers_.size() >= kMaxTrackers && !trackers_.contains(tableID)) {
    return;
  }
  auto entry = trackers_.find(tableID);
  if (entry == trackers_.end()) {
    entry = trackers_.emplace(tableID, T9PassiveShoeTracker(tableID)).first;
  }
  T9PassiveShoeTracker& tracker = entry->second;
  // These values are taken before ingest so that afterwards new rows, a new generation and a new
  // or moved closing time can be detected.
  const std::size_t rowsBefore = tracker.ledger.rows.size();
  // A closed shoe always carries its closing time; -1 stands for none.
  const std::int64_t finishedBefore = tracker.completed ? tracker.completed->finishedAt.value_or(-1) : -1;
  const bool hadCompleted = tracker.completed.has_value();
  const std::string generationBefore = tracker.ledger.generation;
  const bool ok = tracker.ingest(road, roundID, status, result, at);
  // The change is marked even when ingest refuses the road.
  changes_.markChanged();
  if (!ok) {
    return;
  }
  if (tracker.ledger.generation != generationBefore) {
    // A write still owed is the old generation's; the new ledger has nothing on disk yet.
    trackerAuditPending_.erase(tableID);
  }
  // A write happens when rows were added or a busy write is still owed for this table.
  if (tracker.ledger.rows.size() != rowsBefore || trackerAuditPending_.contains(tableID)) {
    auditTracked(tableID);
  }
  // A shoe counts as newly closed when it appears or its closing time moves, for example
  // finishedAt 1000 before and 1500 now.
  const bool newlyCompleted =
      tracker.completed && (!hadCompleted || tracker.completed->finishedAt.value_or(-1) != finishedBefore);
  auditTrackedCompletion(tableID, newlyCompleted);
  updateTracked(tableID);
}

void BaccaratShoeAnalysis::auditTrackedCompletion(std::int64_t tableID, bool newlyCompleted) {
  const auto tracker = trackers_.find(tableID);
  if (tracker == trackers_.end() || (!newlyCompleted && !trackerCompletedAuditPending_.contains(tableID))) {
    return;
  }
  // The entry is removed first and put back only when this write meets a busy lock again.
  trackerCompletedAuditPending_.erase(tableID);
  if (!tracker->second.completed || !files_.location()) {
    return;
  }
  const AuditWrite written = writeAudit(*tracker->second.completed, MergedForecasts::ignore);
  if (written == AuditWrite::later) {
    trackerCompletedAuditPending_.insert(tableID);
  } else if (written == AuditWrite::failed) {
    // A failed write of the closed shoe blocks the live ledger, so no further forecast is locked
    // for that table.
    tracker->second.ledger.blocked = "storage";
  }
}

void BaccaratShoeAnalysis::auditTracked(std::int64_t tableID) {
  const auto tracker = trackers_.find(tableID);
  // A tracker that is gone, has no anchor or has no location owes nothing, so any pending entry is
  // cleared.
  if (tracker == trackers_.end() || !tracker->second.ledger.anchor || !files_.location()) {
    trackerAuditPending_.erase(tableID);
    return;
  }
  const AuditWrite written = writeAudit(tracker->second.ledger, MergedForecasts::adopt);
  if (written == AuditWrite::later) {
    trackerAuditPending_.insert(tableID);
  } else {
    trackerAuditPending_.erase(tableID);
  }
  if (written == AuditWrite::failed) {
    tracker->second.ledger.blocked = "storage";
  }
  changes_.markChanged();
}

void BaccaratShoeAnalysis::updateTracked(std::int64_t tableID) {
  if (!context_.connected()) {
    return;
  }
  const auto tracker = trackers_.find(tableID);
  if (tracker == trackers_.end()) {
    return;
  }
  const T9ShoeLedger& ledger = tracker->second.ledger;
  if (!ledger.complete() || ledger.status != Status::kBettingOpen) {
    return;
  }
  const auto remaining = ledger.remaining();
  if (!remaining) {
    return;
  }
  const std::string round = ledger.roundID;
  if (hasForecastFor(ledger, round)) {
    return;
  }
  const std::string hash = ledger.inputHash();
  std::string key = calculationKey(ledger, hash);
  // The same key already started for this table is not started again.
  if (const auto running = trackerKeys_.find(tableID); running != trackerKeys_.end() && running->second == key) {
    return;
  }
  trackerKeys_[tableID] = std::move(key);
  const std::uint64_t task = ++nextTask_;
  trackerTasks_[tableID] = task;
  // The queue drops the older request of this table itself.
  trackerMath_.calculate(
      tableID, *remaining,
      [this, tableID, task, generation = ledger.generation, hash, round](std::optional<BaccaratOdds> odds) {
        const auto running = trackerTasks_.find(tableID);
        // An answer counts only if it still carries this table's latest task number.
        if (running == trackerTasks_.end() || running->second != task) {
          return;
        }
        trackerTasks_.erase(running);
        if (!context_.connected() || !odds) {
          return;
        }
        const auto current = trackers_.find(tableID);
        // The answer is dropped if the tracker was removed or moved to a new generation while the
        // computation ran.
        if (current == trackers_.end() || current->second.ledger.generation != generation) {
          return;
        }
        auto batch = changes_.batch();
        if (current->second.ledger.lock(*odds, hash, round, clock_.nowMs())) {
          changes_.markChanged();
          auditTracked(tableID);
        }
      });
}

void BaccaratShoeAnalysis::stopTracking(std::int64_t tableID) {
  // The queue is cancelled only when a task was in flight for this table.
  if (trackerTasks_.erase(tableID) > 0) {
    trackerMath_.cancel(tableID);
  }
  trackerKeys_.erase(tableID);
  trackers_.erase(tableID);
  trackerAuditPending_.erase(tableID);
  trackerCompletedAuditPending_.erase(tableID);
}

void BaccaratShoeAnalysis::clearTracking() {
  for (const auto& [table, task] : trackerTasks_) {
    trackerMath_.cancel(table);
  }
  trackerTasks_.clear();
  trackerKeys_.clear();
  trackers_.clear();
  trackerAuditPending_.clear();
  trackerCompletedAuditPending_.clear();
}

// ---- Reference odds --------------------------------------------------------------------------

void BaccaratShoeAnalysis::prepareReference() {
  // Runs once: the odds are already held or still being computed.
  if (referenceOdds_ || loadingReference_) {
    return;
  }
  loadingReference_ = true;
  if (!referenceMath_) {
    referenceMath_ = std::make_unique<T9ShoeMathQueue>(scheduler_);
  }
  std::array<int, 13> fullShoe{};
  // Thirteen ranks with 32 cards each make the full eight-deck shoe (8 decks × 4 suits).
  fullShoe.fill(32);
  referenceMath_->calculate(0, fullShoe, [this](std::optional<BaccaratOdds> odds) {
    auto batch = changes_.batch();
    // A failed computation stores no odds but clears the loading flag, so a later call starts it
    // again.
    referenceOdds_ = odds;
    loadingReference_ = false;
    changes_.markChanged();
  });
}

}  // namespace jix::baccarat
