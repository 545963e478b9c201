// The guide hints and the manual bets of the table store: a hint locked before each round the
// plan's strategy has an answer for, settled later against the public result, and the bets the
// user placed by hand on such a hint, which move the ladder.

#include <algorithm>
#include <string>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

namespace {

using State = JixBaccaratBudgetAdvice::State;

}  // namespace

// ---- Guide -----------------------------------------------------------------------------------

std::optional<BaccaratGuideEntry> BaccaratStore::currentGuideEntry() const {
  // Only the entry for the round the active table shows now is returned. Hints from earlier rounds
  // of this table, or from other tables, yield nothing, as does having no active table.
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr) {
    return std::nullopt;
  }
  // This is a linear scan over every table and round in the journal, and the first entry with a
  // matching table and round is returned.
  for (const auto& entry : guideJournal_.entries) {
    if (entry.tableID == *activeTableID_ && entry.roundID == active->roundID) {
      return entry;
    }
  }
  return std::nullopt;
}

// While a budget session runs, its configured strategy takes precedence over the draft, so hints
// follow the plan that was started rather than one still being edited.
JixBaccaratPlanStrategy BaccaratStore::guideStrategy() const {
  return budgetSession_ ? budgetSession_->config().strategy : budgetDraft_.strategy;
}

bool BaccaratStore::guideIsActionable() const {
  if (!guideWatching_ || !connected() || guideSaveFailed_ || budgetAdvice_.terminal() || qaSwitch_.busy()) {
    return false;
  }
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr || active->status != BaccaratStatusTable::kBettingOpen || !tableIsCurrent(*active, nowMs())) {
    return false;
  }
  // A round's hint can be acted on only while it is locked and still open. An entry marked as a
  // conflict, or one already settled with a winner, is not actionable.
  const auto entry = currentGuideEntry();
  return entry && !entry->conflict && !entry->winner;
}

std::string BaccaratStore::guideConditionReason() const {
  if (guideSaveFailed_) {
    return "提示紀錄未能安全儲存，已暫停新提示。";
  }
  // The checks run in order and the first that applies gives the reason. A plan at its end, or a
  // running session whose advice is not ready, reports the advice's own detail text.
  if (budgetAdvice_.terminal() || (budgetSession_ && budgetAdvice_.state != State::ready)) {
    return budgetAdvice_.detail;
  }
  const T9BaccaratTable* active = activeTable();
  if (!connected() || active == nullptr) {
    return "進入支援的百家牌桌後，自動讀取目前桌號。";
  }
  if (!tableIsCurrent(*active, nowMs())) {
    return "目前牌局資料待核對，暫停提示。";
  }
  if (active->status != BaccaratStatusTable::kBettingOpen) {
    // The stage name is looked up by status code, and a status missing from stages() falls back to
    // a generic waiting label.
    const auto& names = stages();
    const auto name = names.find(active->status);
    return "本局" + std::string(name == names.end() ? std::string_view("等待牌桌") : name->second) +
           "，等待下一局開放。";
  }
  const JixBaccaratPlanStrategy strategy = guideStrategy();
  switch (strategy) {
    case JixBaccaratPlanStrategy::shoe:
      return currentShoeForecast() ? "本靴完整牌面已核對，採開獎前固定計算。"
                                   : "等待本靴牌面核對完整；可選自動牌型觀察。";
    case JixBaccaratPlanStrategy::banker:
    case JixBaccaratPlanStrategy::player: return std::string(note(strategy));
    // Every other strategy reports the reason of its current pattern match, or a waiting text
    // while the match is empty.
    default: {
      const auto match = strategyMatch(strategy);
      return match ? match->reason() : "等待所選牌型條件；新資料會自動更新。";
    }
  }
}

// Watching starts only with a connection, an active table, a guide journal that can still be saved
// and a plan that has not ended. Otherwise the call does nothing.
void BaccaratStore::beginGuideObservation() {
  if (!connected() || !activeTableID_ || guideSaveFailed_ || budgetAdvice_.terminal()) {
    return;
  }
  // The batch gathers the change notices of the steps below into one.
  auto batch = changes_.batch();
  guideWatching_ = true;
  // Refreshing at once lets a hint be locked for the round already open, rather than waiting for
  // the next table event.
  refreshGuide();
  // The focus request is a counter, so each call reads as a new request even when focus was
  // already asked for.
  guideFocusRequest_ += 1;
  changes_.markChanged();
}

void BaccaratStore::requestGuideFocus() {
  auto batch = changes_.batch();
  guideFocusRequest_ += 1;
  changes_.markChanged();
}

void BaccaratStore::refreshGuide() {
  if (historyLoading_) {
    // Hints and bets settle against records that are still being read.
    guideRefreshWaiting_ = true;
    return;
  }
  auto batch = changes_.batch();
  refreshLadderHistory();
  // Settled and locked in place, after every table event: each step answers whether it changed
  // the journal and changes nothing when it answers no, so no copy of up to a thousand hints is
  // needed to tell.
  const bool settled = settleGuide();
  // A plan that has reached its end stops the observation here, before locking, so lockGuideHint
  // below sees guideWatching_ false and adds no hint.
  if (budgetAdvice_.terminal() && guideWatching_) {
    guideWatching_ = false;
    changes_.markChanged();
  }
  const bool locked = lockGuideHint(guideJournal_);
  // A new entry drops the settle mark, so the next settleGuide walks the whole journal instead of
  // only the rounds recorded since the mark.
  if (locked) {
    guideSettled_.reset();
  }
  // Either change marks the journal dirty and asks for a write. When neither happened, nothing is
  // written.
  if (settled || locked) {
    guideDirty_ = true;
    changes_.markChanged();
    requestGuideWrite();
  }
}

bool BaccaratStore::settleGuide() {
  bool changed = false;
  // A conflicting round marks its entry as a conflict. Otherwise a valid result settles the entry
  // only if it was accepted no earlier than the lock. For example, a hint locked at 1000 is not
  // settled by a result accepted at 900.
  const auto settle = [&](BaccaratGuideEntry& entry) {
    const std::string key = entry.id();
    if (rounds_.isConflict(key)) {
      changed = BaccaratGuideJournal::markConflict(entry) || changed;
      return;
    }
    // The hint was locked in local time, so the result counts from the local time it was taken.
    const T9BaccaratRound* record = rounds_.record(key);
    if (record != nullptr && record->result.valid()) {
      const std::int64_t taken = rounds_.acceptedAt(key, nowMs());
      if (taken >= entry.lockedAt) {
        changed = BaccaratGuideJournal::settle(entry, record->result.winner, taken) || changed;
      }
    }
  };
  // Settling changes an entry's fields, never the list.
  auto& entries = guideJournal_.entries;
  // The incremental pass runs only when a mark exists and the round store has not been reshaped
  // since it was taken. Each round recorded since the mark settles its matching entry. When there
  // is no mark, a reshape has happened, or forEachRecordedSince answers false, every entry is
  // settled.
  const bool onlyRecorded =
      guideSettled_ && guideSettled_->reshapes == rounds_.reshapes() &&
      rounds_.forEachRecordedSince(guideSettled_->recorded, [&](std::int64_t tableID, const std::string& roundID) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const BaccaratGuideEntry& held) {
          return held.tableID == tableID && held.roundID == roundID;
        });
        if (entry != entries.end()) {
          settle(*entry);
        }
      });
  if (!onlyRecorded) {
    for (BaccaratGuideEntry& entry : entries) {
      settle(entry);
    }
  }
  // The mark stores the record count and the reshape count seen now, so the next call starts from
  // here.
  guideSettled_ = GuideSettleMark{rounds_.recordedCount(), rounds_.reshapes()};
  return changed;
}

bool BaccaratStore::lockGuideHint(BaccaratGuideJournal& journal) const {
  const std::int64_t now = nowMs();
  const T9BaccaratTable* active = activeTable();
  if (!guideWatching_ || guideSaveFailed_ || !connected() || active == nullptr ||
      active->status != BaccaratStatusTable::kBettingOpen || !tableIsCurrent(*active, now)) {
    return false;
  }
  const std::string key = BaccaratRoundKey::make(*activeTableID_, active->roundID);
  // A round that already has a record or a conflict is past hinting, because its result is known.
  const bool resolved = rounds_.record(key) != nullptr || rounds_.isConflict(key);
  const bool planWaits = budgetSession_ && budgetAdvice_.state != State::ready;
  const JixBaccaratPlanStrategy strategy = guideStrategy();
  std::optional<std::string> side;
  std::optional<std::string> inputHash;
  // The shoe strategy hints only from a current shoe forecast and keeps that forecast's input
  // hash. Other strategies take their side from planSide, and no side means no hint.
  if (strategy == JixBaccaratPlanStrategy::shoe) {
    if (const auto forecast = currentShoeForecast()) {
      side = forecast->side();
      inputHash = forecast->inputHash;
    }
  } else {
    side = planSide(strategy);
  }
  if (resolved || planWaits || qaSwitch_.busy() || !side) {
    return false;
  }
  BaccaratGuideEntry entry;
  entry.tableID = *activeTableID_;
  entry.roundID = active->roundID;
  entry.strategy = std::string(platform::rawValue(strategy));
  entry.side = *side;
  // The reason text is frozen at lock time, and later changes in conditions do not rewrite it.
  entry.reason = guideConditionReason();
  entry.lockedAt = now;
  const BaccaratTableState* state = tables_.state(*activeTableID_);
  // sourceAt is the later of the table's checkedAt and its last event time, or 0 when there is no
  // table state. For example, checkedAt 5000 and lastEventAt 5200 give 5200.
  entry.sourceAt = std::max(active->checkedAt, state == nullptr ? 0 : state->lastEventAt);
  // A stake is attached only when the advice is ready and points to the same side. Without one,
  // canConfirmManualBet refuses a manual bet on this entry.
  if (budgetAdvice_.state == State::ready && budgetAdvice_.side == side) {
    entry.stakeCents = budgetAdvice_.stakeCents;
  }
  entry.inputHash = std::move(inputHash);
  return journal.lock(entry);
}

void BaccaratStore::beginGuideHistory(const std::string& fileName) {
  auto batch = changes_.batch();
  guideFile_ = fileName;
  // Raising the generation makes applyGuideWrites ignore results of writes that are still in
  // flight for the previous file.
  ++guideFileGeneration_;
  guideJournal_ = BaccaratGuideJournal();
  guideSettled_.reset();
  guideSaveFailed_ = false;
  guideLoadBlocked_ = false;
  guideDirty_ = false;
  guideWatching_ = false;
  changes_.markChanged();
}

void BaccaratStore::adoptGuideHistory(LoadedJournals& loaded) {
  auto batch = changes_.batch();
  changes_.markChanged();
  // A failed read blocks both loading and saving, so saveGuideHistory and requestGuideWrite never
  // overwrite the file that could not be read.
  if (loaded.guideFailed) {
    guideSaveFailed_ = true;
    guideLoadBlocked_ = true;
    return;
  }
  // Hints are only locked once the history is there, so nothing was added since the read began.
  guideJournal_ = std::move(loaded.guide);
  // The loaded journal replaces the one in memory wholesale, so the settle mark is dropped and the
  // next settle is a full pass.
  guideSettled_.reset();
}

BaccaratStore::LoadedJournals BaccaratStore::readJournals(const BaccaratHistoryFile::Location& location,
                                                          const std::string& guideFile,
                                                          const std::optional<std::string>& ladderFile) const {
  LoadedJournals loaded;
  try {
    history_.withLockAt(location, [&](const platform::UniqueFd& directory) {
      // The guide journal is read only when the file has a stamp. Any exception during the locked
      // read sets guideFailed and leaves the guide empty.
      if (history_.stamp(directory, guideFile)) {
        loaded.guide = history_.readJournal<BaccaratGuideJournal>(directory, guideFile);
      }
    });
  } catch (const std::exception&) {
    loaded.guideFailed = true;
  }
  if (!ladderFile) {
    return loaded;
  }
  // ladderWanted, ladderDirectoryOpened and ladderFailed tell apart three cases: no ladder was
  // asked for, the directory could not be opened, and the read itself failed.
  loaded.ladderWanted = true;
  // A profile directory that cannot be opened at all says nothing about the journal in it.
  try {
    (void)history_.openDirectory(location);
  } catch (const std::exception&) {
    return loaded;
  }
  loaded.ladderDirectoryOpened = true;
  try {
    history_.withLockAt(location, [&](const platform::UniqueFd& directory) {
      // The stamp is kept even when it is empty, and only a present stamp leads to reading the
      // ladder journal.
      loaded.ladderStamp = history_.stamp(directory, *ladderFile);
      if (loaded.ladderStamp) {
        loaded.ladder = history_.readJournal<JixBaccaratLadderJournal>(directory, *ladderFile);
      }
    });
  } catch (const std::exception&) {
    loaded.ladderFailed = true;
  }
  return loaded;
}

bool BaccaratStore::saveGuideHistory() {
  auto batch = changes_.batch();
  // Queued background writes are waited for and applied first, so guideDirty_ and the journal
  // already include their results before this call decides anything.
  settleGuideWrites();
  if (!guideDirty_) {
    return true;
  }
  // Without a file there is nothing to save, so the dirty flag is cleared and the call reports
  // success.
  if (!guideFile_) {
    guideDirty_ = false;
    return true;
  }
  changes_.markChanged();
  if (guideLoadBlocked_) {
    // A file whose read failed is never overwritten.
    guideSaveFailed_ = true;
    guideWatching_ = false;
    return false;
  }
  if (endDeadline_ && history_.location()) {
    // As for the history: the end handed this journal to its writer before the call that asks
    // for this, and a write here could not be bounded.
    return false;
  }
  const std::string name = *guideFile_;
  try {
    history_.withLock([&](const platform::UniqueFd& directory) {
      // The write works on a merged copy. The in-memory journal is replaced only if the merge
      // brought in something new, and then the settle mark is dropped.
      BaccaratGuideJournal journal = guideJournal_;
      // Merged on every write, so that two processes writing one file keep each other's hints.
      if (history_.stamp(directory, name)) {
        (void)journal.merge(history_.readJournal<BaccaratGuideJournal>(directory, name));
      }
      history_.write(directory, name, journal.encode());
      if (journal != guideJournal_) {
        guideJournal_ = std::move(journal);
        guideSettled_.reset();
      }
    });
  } catch (const std::exception&) {
    guideSaveFailed_ = true;
    guideWatching_ = false;
    return false;
  }
  // A successful write clears any earlier save failure.
  guideSaveFailed_ = false;
  guideDirty_ = false;
  return true;
}

void BaccaratStore::requestGuideWrite() {
  // Without a file, with a blocked load or with no history location, the synchronous save gives
  // the answer directly and nothing is queued.
  if (!guideFile_ || guideLoadBlocked_ || !history_.location()) {
    // Nothing to hand over: the answer is the one a write made now gives.
    (void)saveGuideHistory();
    return;
  }
  // The writer thread gets an immutable snapshot, so later edits on the main thread cannot race
  // with the write.
  auto copy = std::make_shared<const BaccaratGuideJournal>(guideJournal_);
  // Each request gets a higher revision, and applyGuideWrites acts only on the result of the
  // newest one.
  const std::uint64_t revision = ++guideWriteRevision_;
  journalWriter_.submit([this, location = *history_.location(), name = *guideFile_, copy, revision,
                         generation = guideFileGeneration_, alive = std::weak_ptr<int>(alive_)] {
    FinishedGuideWrite finished{generation, revision, copy, false, std::nullopt};
    try {
      history_.withLockAt(location, [&](const platform::UniqueFd& directory) {
        BaccaratGuideJournal journal = *copy;
        // Merged on every write, so that two processes writing one file keep each other's hints.
        if (history_.stamp(directory, name)) {
          (void)journal.merge(history_.readJournal<BaccaratGuideJournal>(directory, name));
        }
        history_.write(directory, name, journal.encode());
        if (journal != *copy) {
          finished.merged = std::move(journal);
        }
      });
      finished.ok = true;
    } catch (const std::exception&) {
      finished.ok = false;
    }
    {
      // Results cross back from the writer thread through a queue guarded by finishedMutex_.
      const std::lock_guard lock(finishedMutex_);
      finishedGuideWrites_.push_back(std::move(finished));
    }
    // The result is applied on the scheduler's thread. Several writes may finish before it runs,
    // and each post drains whatever has been queued by then.
    scheduler_.post([this, alive] {
      if (alive.expired()) {
        return;
      }
      applyGuideWrites();
    });
  });
}

void BaccaratStore::applyGuideWrites() {
  std::deque<FinishedGuideWrite> finished;
  {
    const std::lock_guard lock(finishedMutex_);
    // The queue is swapped out under the lock, so the lock is held only briefly and writes that
    // finish during the loop wait for the next drain.
    finished.swap(finishedGuideWrites_);
  }
  auto batch = changes_.batch();
  for (auto& write : finished) {
    // Results for a file that has since been replaced are dropped without marking any change.
    if (write.fileGeneration != guideFileGeneration_) {
      continue;
    }
    changes_.markChanged();
    // Any failed write for the current file stops the observation, whether or not it was the
    // newest revision.
    if (!write.ok) {
      guideSaveFailed_ = true;
      guideWatching_ = false;
      continue;
    }
    if (write.revision != guideWriteRevision_) {
      // A newer copy follows, and merges whatever this write brought in from the file.
      continue;
    }
    if (guideJournal_ != *write.copy) {
      // Changed since without a write of its own.
      requestGuideWrite();
      continue;
    }
    if (write.merged) {
      guideJournal_ = std::move(*write.merged);
      guideSettled_.reset();
    }
    guideSaveFailed_ = false;
    guideDirty_ = false;
  }
}

void BaccaratStore::settleGuideWrites() {
  journalWriter_.wait();
  applyGuideWrites();
}

// ---- Manual bets -----------------------------------------------------------------------------

bool BaccaratStore::manualBetRecording() const {
  // True while any queued ladder recording is a bet.
  return std::any_of(ladderRecordings_.begin(), ladderRecordings_.end(),
                     [](const LadderRecording& action) { return action.kind == LadderRecording::Kind::bet; });
}

bool BaccaratStore::canConfirmManualBet() const {
  // Manual bets exist only in a running session with the ladder stake style. A ladder journal that
  // failed to save, or one holding a pending bet, blocks them.
  if (!budgetSession_ || budgetSession_->config().stakeStyle != JixBaccaratStakeStyle::ladder) {
    return false;
  }
  if (ladderSaveFailed_ || ladderJournal_.hasPending()) {
    return false;
  }
  const auto run = ladderJournal_.run(budgetSession_->id());
  if (!run || run->paused) {
    return false;
  }
  if (!guideWatching_ || !connected() || guideSaveFailed_ || budgetAdvice_.terminal()) {
    return false;
  }
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr || (active->status != 101 && active->status != 103)) {
    return false;
  }
  if (!tableIsCurrent(*active, nowMs())) {
    return false;
  }
  const auto entry = currentGuideEntry();
  // The entry must be open, locked during this session under the session's strategy, and carry a
  // stake of at least one cent.
  if (!entry || entry->conflict || entry->winner || entry->lockedAt < budgetSession_->startedAt() ||
      entry->strategy != platform::rawValue(budgetSession_->config().strategy) || !entry->stakeCents ||
      *entry->stakeCents < 1 || qaSwitch_.busy()) {
    return false;
  }
  const std::string key = entry->id();
  // Every run is searched, not only the current one, so a round can be recorded as a bet at most
  // once.
  for (const auto& stored : ladderJournal_.runs) {
    for (const auto& bet : stored.bets) {
      if (bet.id() == key) {
        return false;
      }
    }
  }
  return true;
}

bool BaccaratStore::confirmManualBet(std::int64_t table, const std::string& round, const std::string& side,
                                     std::int64_t stake) {
  auto batch = changes_.batch();
  // The failure text is cleared on every call and set again on each refusal.
  manualBetRecordFailure_.clear();
  changes_.markChanged();
  const auto entry = currentGuideEntry();
  // The entry must also match the table and round the caller passes, so a confirmation started for
  // a round that has since been replaced is refused.
  if (canConfirmManualBet() && budgetSession_ && entry && entry->tableID == table && entry->roundID == round) {
    // The confirmation works on a copy of the ladder journal, and only recordLadderAction commits
    // it. A refused confirm leaves ladderJournal_ untouched.
    JixBaccaratLadderJournal journal = ladderJournal_;
    if (!journal.confirm(budgetSession_->id(), table, round, side, stake, nowMs())) {
      manualBetRecordFailure_ = "這局已記錄，或填寫內容需要確認。";
      return false;
    }
    if (!recordLadderAction(std::move(journal), LadderRecording::Kind::bet)) {
      manualBetRecordFailure_ = "未能保存紀錄，階梯已暫停。";
      return false;
    }
    refreshBudget();
    return true;
  }
  // When the gate refuses, the first matching condition below picks the message, so a save failure
  // outranks the connection and the other checks.
  const T9BaccaratTable* active = activeTable();
  const auto run = budgetSession_ ? ladderJournal_.run(budgetSession_->id()) : std::nullopt;
  if (ladderSaveFailed_ || guideSaveFailed_) {
    manualBetRecordFailure_ = "紀錄儲存待處理，這筆尚未加入。";
  } else if (!connected()) {
    manualBetRecordFailure_ = "牌桌連線暫停，請恢復連線後再記錄。";
  } else if (ladderJournal_.hasPending()) {
    manualBetRecordFailure_ = "上一筆紀錄尚待核對，這筆尚未加入。";
  } else if (!entry || entry->roundID != round) {
    manualBetRecordFailure_ = "畫面已進入另一局，請取消後重新記錄。";
  } else if (active == nullptr || (active->status != 101 && active->status != 103)) {
    manualBetRecordFailure_ = "本局已開始開牌，這筆尚未加入。";
  } else if (!guideWatching_ || !budgetSession_ || !run || run->paused) {
    manualBetRecordFailure_ = "階梯計畫已暫停，這筆尚未加入。";
  } else {
    manualBetRecordFailure_ = "本局提示待更新，這筆尚未加入。";
  }
  return false;
}

}  // namespace jix::baccarat
