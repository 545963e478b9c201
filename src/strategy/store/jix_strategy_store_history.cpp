/*
 * Turns the running plan into history records and keeps them written per profile.
 * saveCurrentHistory and preserveInterruptedCheckpoint yield at most one record per run, guarded
 * by historyRunSaved_. They prefer a final record from verifiedRecord and otherwise fall back to
 * the checkpoint that rememberVerifiedCheckpoint kept. queueHistory puts the record into the
 * owner's queue in pendingHistoryByOwner_ and calls retryHistorySave, which merges that queue with
 * the stored list, writes it and, on success, empties the queue and rereads through reloadHistory.
 * applyReviewMarks sends marked records through the same queue and write.
 */
#include <algorithm>

#include "platform/text.hpp"
#include "strategy/store/jix_strategy_store.hpp"

// The history side of the strategy store: which segments become records, the last verified
// state of a segment, the per-profile queue of unwritten records, the guarded write and its
// retries, and the review marks. Only what was verified against fresh, complete, unreviewed data
// is recorded; a record that could not be written stays queued while the process runs.
namespace jix::strategy {
namespace {

using Phase = JixStrategyResult::Phase;

// Flags every record of that game, whether or not it was already flagged.
void markForReview(std::vector<JixStrategyUse>& records, std::string_view game) {
  for (auto& record : records) {
    if (record.game == game) record.needsReview = true;
  }
}

}  // namespace

// Null when no profile owns the history or nothing is queued for it; the pointer stays valid until
// that owner's entry is erased from the map.
std::vector<JixStrategyUse>* JixStrategyStore::ownerQueue() {
  if (!historyOwner_) return nullptr;
  const auto found = pendingHistoryByOwner_.find(*historyOwner_);
  return found == pendingHistoryByOwner_.end() ? nullptr : &found->second;
}

const std::vector<JixStrategyUse>* JixStrategyStore::ownerQueue() const {
  if (!historyOwner_) return nullptr;
  const auto found = pendingHistoryByOwner_.find(*historyOwner_);
  return found == pendingHistoryByOwner_.end() ? nullptr : &found->second;
}

// Yields nothing unless the run may be recorded, has not been saved yet, a plan is set, and a
// context and an anchor exist.
std::optional<JixStrategyUse> JixStrategyStore::verifiedRecord(std::int64_t at, RecordForm form, bool completed) const {
  if (!historyRunEligible_ || historyRunSaved_ || !game_.get() || !kind_.get() || !latest_ || !anchor_) {
    return std::nullopt;
  }
  const JixStrategyGame game = *game_.get();
  const JixStrategyKind kind = *kind_.get();
  const JixStrategyContext& context = *latest_;
  // The latest context must still be the plan's game and the anchor's scope, fresh at `at`, backed
  // by a round ledger, and not awaiting review.
  if (context.game != game || context.scope != anchor_->scope || !context.fresh(at) || !context.hasRoundLedger ||
      context.reviewRequired) {
    return std::nullopt;
  }
  const JixStrategyResult& result = result_.get();
  if (result.rounds < 1) return std::nullopt;
  // A checkpoint accepts watching or notice; a final record also accepts finished. Paused and any
  // other phase yield nothing.
  const bool phaseFits = result.phase == Phase::watching || result.phase == Phase::notice ||
                         (form == RecordForm::final && result.phase == Phase::finished);
  if (!phaseFits) return std::nullopt;
  // For gods war, the mode must be unchanged since the anchor and be either thor or seth.
  const bool godsWar = game == JixStrategyGame::godsWar;
  if (godsWar &&
      (context.mode != anchor_->mode || !context.mode || (*context.mode != "thor" && *context.mode != "seth"))) {
    return std::nullopt;
  }
  JixStrategyUse record;
  record.id = historyRunID_;
  record.game = std::string(rawValue(game));
  record.kind = std::string(rawValue(kind));
  if (godsWar) record.mode = context.mode;
  record.rounds = result.rounds;
  // Net cents are left out for baccarat and for the gods war signals kind.
  if (game != JixStrategyGame::baccarat && kind != JixStrategyKind::godsWarSignals) record.netCents = result.netCents;
  record.endedAt = at;
  // A checkpoint is always incomplete and interrupted; a final record takes `completed` and leaves
  // interrupted at its default.
  if (form == RecordForm::checkpoint) {
    record.completed = false;
    record.interrupted = true;
  } else {
    record.completed = completed;
  }
  return record;
}

// Zero rounds clears the checkpoint, and a paused result leaves the previous one in place. An
// invalid verified record also keeps the previous one, while an unverifiable state clears it.
void JixStrategyStore::rememberVerifiedCheckpoint(std::int64_t now) {
  const JixStrategyResult& result = result_.get();
  if (result.rounds == 0) {
    lastVerifiedCheckpoint_.reset();
    return;
  }
  if (result.phase == Phase::paused) return;
  if (auto record = verifiedRecord(now, RecordForm::checkpoint, false)) {
    if (record->valid()) lastVerifiedCheckpoint_ = std::move(record);
    return;
  }
  lastVerifiedCheckpoint_.reset();
}

// A run that verifies now is queued as final. If it does not verify, only an incomplete and
// unsaved run falls back to this run's checkpoint, which is also published as the interrupted run.
void JixStrategyStore::saveCurrentHistory(std::int64_t at, bool completed) {
  if (auto record = verifiedRecord(at, RecordForm::final, completed)) {
    if (!record->valid()) return;
    if (queueHistory(*record)) {
      historyRunSaved_ = true;
      lastVerifiedCheckpoint_.reset();
      // The notice is cleared only while no earlier save failure is outstanding.
      if (!historySaveFailed_.get()) changes_.assign(historyNotice_, std::nullopt);
    }
    return;
  }
  if (completed || historyRunSaved_) return;
  // The id check keeps a checkpoint left over from an earlier run from being saved under this one.
  if (lastVerifiedCheckpoint_ && lastVerifiedCheckpoint_->id == historyRunID_) {
    const JixStrategyUse checkpoint = *lastVerifiedCheckpoint_;
    changes_.assign(interruptedRun_, checkpoint);
    if (queueHistory(checkpoint)) {
      historyRunSaved_ = true;
      lastVerifiedCheckpoint_.reset();
    }
  }
}

// Same fallback as saveCurrentHistory, without first trying a final record.
void JixStrategyStore::preserveInterruptedCheckpoint() {
  if (historyRunSaved_ || !lastVerifiedCheckpoint_ || lastVerifiedCheckpoint_->id != historyRunID_) return;
  const JixStrategyUse checkpoint = *lastVerifiedCheckpoint_;
  changes_.assign(interruptedRun_, checkpoint);
  if (queueHistory(checkpoint)) {
    historyRunSaved_ = true;
    lastVerifiedCheckpoint_.reset();
  }
}

// Returns true once the record is queued, even if the write that follows fails, since the record
// stays queued. The new record goes first and replaces any queued entry with its id: queue [A, B]
// plus A' gives [A', B] before sorting and capping.
bool JixStrategyStore::queueHistory(const JixStrategyUse& record) {
  if (!JixStrategyHistory::validOwner(historyOwner_) || !record.valid()) {
    changes_.assign(historySaveFailed_, true);
    return false;
  }
  auto& queue = pendingHistoryByOwner_[*historyOwner_];
  std::vector<JixStrategyUse> next{record};
  for (const auto& queued : queue) {
    if (queued.id != record.id) next.push_back(queued);
  }
  JixStrategyHistory::sortAndCap(next);
  queue = std::move(next);
  retryHistorySave();
  return true;
}

// With an unreadable stored list, nothing is written and the queue is kept, so the stored list is
// never replaced by the queue alone.
void JixStrategyStore::retryHistorySave() {
  auto* queue = ownerQueue();
  if (!queue || queue->empty()) return;
  auto batch = changes_.batch();
  const auto stored = JixStrategyHistory::read(historyOwner_, historyDefaults_);
  if (!stored) {
    changes_.assign(historyReadIssue_, true);
    changes_.assign(historyUnreadable_, true);
    changes_.assign(historySaveFailed_, true);
    return;
  }
  std::vector<JixStrategyUse> merged;
  merged.reserve(queue->size() + stored->entries.size());
  // Queued records come first, each reconciled with a stored entry of the same id; stored entries
  // not in the queue follow. For example, queue {X} and stored {X, Y} give [reconcile(X, X
  // stored), Y], which is then sorted and capped.
  for (const auto& queued : *queue) {
    const auto same = std::find_if(stored->entries.begin(), stored->entries.end(),
                                   [&](const JixStrategyUse& entry) { return entry.id == queued.id; });
    merged.push_back(same == stored->entries.end() ? queued : JixStrategyHistory::reconcile(queued, *same));
  }
  for (const auto& entry : stored->entries) {
    const bool queued = std::any_of(queue->begin(), queue->end(),
                                    [&](const JixStrategyUse& candidate) { return candidate.id == entry.id; });
    if (!queued) merged.push_back(entry);
  }
  JixStrategyHistory::sortAndCap(merged);
  // On success the owner's queue is dropped and the list is reread; on failure the queue stays for
  // the next retry.
  if (JixStrategyHistory::save(merged, historyOwner_, historyDefaults_)) {
    pendingHistoryByOwner_.erase(*historyOwner_);
    changes_.assign(historySaveFailed_, false);
    reloadHistory();
  } else {
    changes_.assign(historySaveFailed_, true);
  }
}

// With no owner, the history is empty and no issue is shown. With an unreadable list, it is empty
// and both issue flags are raised. Otherwise a read issue is raised only for an older list that
// has not been set aside.
void JixStrategyStore::reloadHistory() {
  if (!historyOwner_) {
    changes_.assign(history_, std::vector<JixStrategyUse>{});
    changes_.assign(historyReadIssue_, false);
    changes_.assign(historyUnreadable_, false);
    return;
  }
  auto state = JixStrategyHistory::read(historyOwner_, historyDefaults_);
  if (!state) {
    changes_.assign(history_, std::vector<JixStrategyUse>{});
    changes_.assign(historyReadIssue_, true);
    changes_.assign(historyUnreadable_, true);
    return;
  }
  changes_.assign(history_, std::move(state->entries));
  changes_.assign(historyReadIssue_, state->legacyUnavailable && !legacySetAside_.contains(*historyOwner_));
  changes_.assign(historyUnreadable_, false);
}

void JixStrategyStore::retryHistoryLoad() {
  auto batch = changes_.batch();
  // The user asked again after being told: an older list that still cannot be read is set aside,
  // and the readable list goes on alone. It stays stored as it was.
  if (historyOwner_) {
    const auto state = JixStrategyHistory::read(historyOwner_, historyDefaults_);
    if (state && state->legacyUnavailable) legacySetAside_.insert(*historyOwner_);
  }
  // With records queued, the save path also rereads after a successful write; otherwise a plain
  // reread is enough.
  const auto* queue = ownerQueue();
  if (queue && !queue->empty()) {
    retryHistorySave();
  } else {
    reloadHistory();
  }
}

void JixStrategyStore::applyReviewMarks(const JixStrategyContext& context) {
  // Dropping the checkpoint when the plan is on the reviewed game keeps a reviewed segment from
  // being saved through it.
  if (game_.get() == context.game) lastVerifiedCheckpoint_.reset();
  const std::string gameID(rawValue(context.game));
  const auto unmarked = [&](const std::vector<JixStrategyUse>& records) {
    return std::any_of(records.begin(), records.end(), [&](const JixStrategyUse& record) {
      return record.game == gameID && !record.markedForReview();
    });
  };
  const auto* queue = ownerQueue();
  // Nothing to do when every record of that game, in both the history and the queue, is already
  // marked.
  if (!unmarked(history_.get()) && !(queue && unmarked(*queue))) return;
  auto history = history_.get();
  markForReview(history, gameID);
  changes_.assign(history_, history);
  // Without an owner, the marks exist only in memory, and the save is flagged as failed.
  if (!historyOwner_) {
    changes_.assign(historySaveFailed_, true);
    return;
  }
  // The new queue holds the marked queue followed by marked history records of that game that are
  // not already queued. It is truncated to kMaxRecords without sorting, so queued records are kept
  // ahead of history ones.
  std::vector<JixStrategyUse> next = queue ? *queue : std::vector<JixStrategyUse>{};
  markForReview(next, gameID);
  for (const auto& record : history) {
    if (record.game != gameID) continue;
    const bool queued = std::any_of(next.begin(), next.end(),
                                    [&](const JixStrategyUse& candidate) { return candidate.id == record.id; });
    if (!queued) next.push_back(record);
  }
  if (next.size() > JixStrategyHistory::kMaxRecords) next.resize(JixStrategyHistory::kMaxRecords);
  pendingHistoryByOwner_[*historyOwner_] = std::move(next);
  retryHistorySave();
}

std::vector<JixStrategySuggestion> JixStrategyStore::suggestions(JixStrategyGame game) const {
  // An unreadable older list leaves the readable entries to suggest from; an unreadable list
  // leaves nothing known.
  if (historyUnreadable_.get()) return {};
  // The current mode is passed only when the latest context belongs to the asked game.
  const std::optional<std::string> mode = latest_ && latest_->game == game ? currentMode() : std::nullopt;
  return JixStrategyHistory::suggestions(history_.get(), game, mode);
}

std::optional<JixStrategySuggestion> JixStrategyStore::suggestion(JixStrategyGame game) const {
  auto list = suggestions(game);
  if (list.empty()) return std::nullopt;
  return list.front();
}

// Returns the first match in history order that is interrupted, unmarked and valid.
std::optional<JixStrategyUse> JixStrategyStore::latestInterrupted(JixStrategyGame game) const {
  for (const auto& record : history_.get()) {
    if (record.game == rawValue(game) && record.wasInterrupted() && !record.markedForReview() && record.valid()) {
      return record;
    }
  }
  return std::nullopt;
}

bool JixStrategyStore::canRetryHistorySave() const {
  const auto* queue = ownerQueue();
  return queue && !queue->empty();
}

// Shown only when the interrupted run belongs to the current plan's game. The prefix depends on
// whether the run used the gods war signals kind. The first ending is used while that run's record
// is still queued for this owner, and the second otherwise.
std::optional<std::string> JixStrategyStore::continuityNotice() const {
  const auto& run = interruptedRun_.get();
  if (!run || !game_.get() || run->game != rawValue(*game_.get())) return std::nullopt;
  const std::string prefix = run->kind == rawValue(JixStrategyKind::godsWarSignals) ? "上段視窗 " : "上段已觀察 ";
  const auto* queue = ownerQueue();
  const bool unsaved = queue && std::any_of(queue->begin(), queue->end(),
                                            [&](const JixStrategyUse& record) { return record.id == run->id; });
  return prefix + platform::text::formatInt(run->rounds) + " 局" +
         (unsaved ? "，但尚未保存；請檢查儲存空間。" : "；連線或機台變動後會重新計數。");
}

}  // namespace jix::strategy
