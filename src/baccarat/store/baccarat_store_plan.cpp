// The betting plan and the ladder journal of the table store.

#include <algorithm>
#include <string>

#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_baccarat_plan_money.hpp"

namespace jix::baccarat {

namespace {

using State = JixBaccaratBudgetAdvice::State;

constexpr std::string_view kLadderSaveFailed = "手動下注紀錄儲存待處理";
constexpr std::string_view kBetPendingAtStart = "上一筆手動下注尚待核對，先保留階梯";
constexpr std::string_view kBalanceNeeded = "需要已結算的即時餘額，且足以支付桌台最低注";
constexpr std::string_view kBalanceUnverified = "此平台的餘額連線尚未驗證";
constexpr std::string_view kLadderHeld = "階梯已暫停，請核對後開始新計畫";
constexpr std::string_view kPlanStopped = "本次計畫已暫停";
constexpr std::string_view kLinkChanged = "連線已變更，重新連接後請開始新的計畫";
constexpr std::string_view kLinkMissing = "連接支援的百家樂後，自動讀取遊戲餘額";
constexpr std::string_view kSaving = "儲存中…";
constexpr std::string_view kBetNotSaved = "未能保存紀錄，階梯已暫停。";

}  // namespace

// ---- Shared reads ----------------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::activeTable() const { return activeTableID_ ? table(*activeTableID_) : nullptr; }

bool BaccaratStore::tableIsCurrent(const T9BaccaratTable& table, std::int64_t now) const {
  return connected() && table.checkedAt <= now && now - table.checkedAt < kFreshForMs && !table.needsReview;
}

std::optional<BaccaratRoadMatch> BaccaratStore::strategyMatch(JixBaccaratPlanStrategy strategy) const {
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr) {
    return std::nullopt;
  }
  BaccaratRoadFilter filter = BaccaratRoadFilter::all;
  switch (strategy) {
    case JixBaccaratPlanStrategy::patterns: break;
    case JixBaccaratPlanStrategy::dragon: filter = BaccaratRoadFilter::dragon; break;
    case JixBaccaratPlanStrategy::single: filter = BaccaratRoadFilter::singleJump; break;
    case JixBaccaratPlanStrategy::double_: filter = BaccaratRoadFilter::doubleJump; break;
    default: return std::nullopt;
  }
  return radarReading(*active).match(filter);
}

std::optional<std::string> BaccaratStore::planSide(JixBaccaratPlanStrategy strategy) const {
  switch (strategy) {
    case JixBaccaratPlanStrategy::banker: return "banker";
    case JixBaccaratPlanStrategy::player: return "player";
    case JixBaccaratPlanStrategy::shoe: {
      if (!activeTableID_) {
        return std::nullopt;
      }
      const auto forecast = modelForecast(*activeTableID_);
      return forecast ? std::optional<std::string>(forecast->side()) : std::nullopt;
    }
    default: {
      const auto match = strategyMatch(strategy);
      if (!match || match->nextSide.empty()) {
        return std::nullopt;
      }
      return match->nextSide;
    }
  }
}

// ---- Plan ------------------------------------------------------------------------------------

void BaccaratStore::publishAdvice(JixBaccaratBudgetAdvice advice) {
  if (advice != budgetAdvice_) {
    budgetAdvice_ = std::move(advice);
    changes_.markChanged();
  }
}

void BaccaratStore::publishWaiting(std::string_view detail) {
  publishAdvice(JixBaccaratBudgetAdvice{State::waiting, std::string(detail), 0, std::nullopt, std::nullopt});
}

bool BaccaratStore::startBudget(const JixBaccaratBudgetConfig& config) {
  auto batch = changes_.batch();
  if (ladderSaveFailed_ || ladderJournal_.hasPending()) {
    publishWaiting(ladderSaveFailed_ ? kLadderSaveFailed : kBetPendingAtStart);
    return false;
  }
  const std::int64_t now = nowMs();
  const auto strategies = availableStrategies();
  std::optional<JixBaccaratBudgetSession> session;
  if (connected() && config.platform == platform() &&
      std::find(strategies.begin(), strategies.end(), config.strategy) != strategies.end() && wallet_ &&
      activeTableID_ && *activeTableID_ == wallet_->tableID) {
    session = JixBaccaratBudgetSession::start(config, *wallet_, now);
  }
  if (!session) {
    publishWaiting(supportsManualPlan(config.platform) ? kBalanceNeeded : kBalanceUnverified);
    return false;
  }
  if (config.stakeStyle == JixBaccaratStakeStyle::ladder) {
    JixBaccaratLadderJournal journal = ladderJournal_;
    if (!journal.start(*session) || !recordLadderAction(std::move(journal), LadderRecording::Kind::start)) {
      return false;
    }
  } else {
    pauseLadder();
  }
  budgetSession_ = std::move(session);
  guideWatching_ = true;
  changes_.markChanged();
  refreshBudget();
  refreshGuide();
  if (guideSaveFailed_) {
    budgetSession_.reset();
    return false;
  }
  guideFocusRequest_ += 1;
  return true;
}

void BaccaratStore::refreshBudget() {
  if (!budgetSession_) {
    return;
  }
  auto batch = changes_.batch();
  const std::int64_t now = nowMs();
  const auto run = ladderJournal_.run(budgetSession_->id());
  if (budgetSession_->config().stakeStyle == JixBaccaratStakeStyle::ladder) {
    if (ladderSaveFailed_ || !run || run->paused) {
      if (guideWatching_) {
        guideWatching_ = false;
        changes_.markChanged();
      }
      publishWaiting(ladderSaveFailed_ ? kLadderSaveFailed : kLadderHeld);
      return;
    }
    if (const auto pending = run->pending()) {
      // Until the ladder writer has written it, the bet is not recorded yet.
      publishAdvice(JixBaccaratBudgetAdvice{
          State::unsettled,
          manualBetRecording() ? std::string(kSaving)
                               : "已記錄 " + std::to_string(pending->tableID) + " 桌手動下注，等待同局完整結果",
          budgetAdvice_.netCents, std::nullopt, std::nullopt});
      return;
    }
  }
  const T9BaccaratTable* active = activeTable();
  JixBaccaratBudgetSession::Observation observation;
  if (wallet_ && activeTableID_ && wallet_->tableID == *activeTableID_) {
    observation.wallet = wallet_;
  }
  observation.connected = connected();
  observation.bettingOpen =
      active != nullptr && active->status == BaccaratStatusTable::kBettingOpen && tableIsCurrent(*active, now);
  observation.side = planSide(budgetSession_->config().strategy);
  observation.now = now;
  observation.ladderLevel = run ? run->level : 0;
  publishAdvice(budgetSession_->evaluate(observation));
}

void BaccaratStore::stopBudget() {
  auto batch = changes_.batch();
  pauseLadder();
  guideWatching_ = false;
  budgetSession_.reset();
  changes_.markChanged();
  publishWaiting(kPlanStopped);
}

void BaccaratStore::setBudgetDraft(JixBaccaratBudgetDraft draft) {
  if (draft == budgetDraft_) return;
  auto batch = changes_.batch();
  budgetDraft_ = std::move(draft);
  changes_.markChanged();
}

void BaccaratStore::alignBudgetPlatformWithGame() {
  if (!isPresent_ && !visibleIdentity_) {
    return;
  }
  const JixBaccaratPlatform current = platform();
  if (budgetDraft_.platform == current) {
    return;
  }
  auto batch = changes_.batch();
  stopBudget();
  budgetDraft_.platform = current;
  // The shoe model exists only for T9.
  if (current != JixBaccaratPlatform::t9 && budgetDraft_.strategy == JixBaccaratPlanStrategy::shoe) {
    budgetDraft_.strategy = JixBaccaratPlanStrategy::patterns;
  }
  changes_.markChanged();
}

void BaccaratStore::clearBudgetConnection() {
  auto batch = changes_.batch();
  pauseLadder();
  const bool running = budgetSession_.has_value();
  wallet_.reset();
  budgetSession_.reset();
  guideWatching_ = false;
  changes_.markChanged();
  publishWaiting(running ? kLinkChanged : kLinkMissing);
}

std::optional<JixBaccaratLadderRun> BaccaratStore::activeLadderRun() const {
  if (!budgetSession_) {
    return std::nullopt;
  }
  return ladderJournal_.run(budgetSession_->id());
}

// ---- Ladder journal --------------------------------------------------------------------------

std::optional<std::string> BaccaratStore::beginLadderHistory(const std::string& fileName) {
  if (ladderSaveFailed_) {
    return std::nullopt;
  }
  auto batch = changes_.batch();
  settleLadderWrites();
  ladderFile_ = fileName;
  ++ladderFileGeneration_;
  setLadderJournal(JixBaccaratLadderJournal());
  ladderStamp_.reset();
  ladderJournalRead_ = false;
  changes_.markChanged();
  return fileName;
}

void BaccaratStore::adoptLadderHistory(LoadedJournals& loaded) {
  if (!loaded.ladderWanted || ladderSaveFailed_) {
    return;
  }
  auto batch = changes_.batch();
  settleLadderWrites();
  ladderJournalRead_ = true;
  changes_.markChanged();
  // The journal stays empty without blocking the ladder for good when the directory could not be
  // opened: the stamp left unset still keeps any later write from replacing a file that turns out
  // to exist.
  if (!loaded.ladderDirectoryOpened) {
    return;
  }
  ladderStamp_ = loaded.ladderStamp;
  if (loaded.ladderFailed) {
    setLadderJournal(JixBaccaratLadderJournal());
    ladderSaveFailed_ = true;
    return;
  }
  setLadderJournal(std::move(loaded.ladder));
  // A run never resumes after a load: the plan that owned it is gone.
  pauseLadder();
  if (!ladderJournal_.runs.empty()) {
    restoreDraft(ladderJournal_.runs.back());
  }
}

void BaccaratStore::restoreDraft(const JixBaccaratLadderRun& last) {
  const JixBaccaratBudgetConfig& config = last.config;
  budgetDraft_.platform = config.platform;
  budgetDraft_.strategy = config.strategy;
  budgetDraft_.sizing = config.stakeStyle;
  budgetDraft_.ladderRule = config.ladderRule;
  budgetDraft_.capital = JixBaccaratPlanMoney::text(config.capitalCents.value_or(last.baselineCents));
  budgetDraft_.unit = JixBaccaratPlanMoney::text(config.fixedCents);
  budgetDraft_.target = JixBaccaratPlanMoney::text(config.targetCents);
  budgetDraft_.loss = JixBaccaratPlanMoney::text(config.maxLossCents);
  budgetDraft_.percent = JixBaccaratPlanMoney::text(config.riskBPS);
  std::string ladder;
  for (const std::int64_t multiplier : config.ladderMultipliers) {
    if (!ladder.empty()) {
      ladder += ',';
    }
    ladder += std::to_string(multiplier);
  }
  budgetDraft_.ladder = std::move(ladder);
}

bool BaccaratStore::commitLadderHistory(const JixBaccaratLadderJournal& journal) {
  auto batch = changes_.batch();
  settleLadderWrites();
  if (!journal.valid() || ladderSaveFailed_ || (ladderFile_ && !ladderJournalRead_)) {
    return false;
  }
  if (ladderFile_) {
    const std::string name = *ladderFile_;
    try {
      history_.withLock([&](const platform::UniqueFd& directory) {
        // Another process wrote the file since: its content wins and this store stops writing.
        if (history_.stamp(directory, name) != ladderStamp_) {
          throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
        }
        history_.write(directory, name, journal.encode());
        ladderStamp_ = history_.stamp(directory, name);
      });
    } catch (const std::exception&) {
      ladderSaveFailed_ = true;
      guideWatching_ = false;
      changes_.markChanged();
      return false;
    }
  }
  if (journal != ladderJournal_) {
    setLadderJournal(journal);
    changes_.markChanged();
  }
  return true;
}

void BaccaratStore::requestLadderWrite(JixBaccaratLadderJournal journal) {
  if (!ladderFile_ || !history_.location()) {
    // Memory only, or nowhere to write: what a write made now answers.
    (void)commitLadderHistory(journal);
    return;
  }
  if (ladderSaveFailed_ || !ladderJournalRead_) {
    return;
  }
  auto batch = changes_.batch();
  (void)submitLadderWrite(journal);
  if (journal != ladderJournal_) {
    setLadderJournal(std::move(journal));
    changes_.markChanged();
  }
}

bool BaccaratStore::recordLadderAction(JixBaccaratLadderJournal journal, LadderRecording::Kind kind) {
  if (!ladderFile_ || !history_.location()) {
    return commitLadderHistory(journal);
  }
  if (ladderSaveFailed_ || !ladderJournalRead_) {
    return false;
  }
  auto batch = changes_.batch();
  const std::uint64_t revision = submitLadderWrite(journal);
  // The journal before the action is kept, not copied: it is what a failed write puts back.
  ladderRecordings_.push_back(LadderRecording{kind, revision, std::move(ladderJournal_)});
  setLadderJournal(std::move(journal));
  changes_.markChanged();
  return true;
}

std::uint64_t BaccaratStore::submitLadderWrite(const JixBaccaratLadderJournal& journal) {
  auto copy = std::make_shared<const JixBaccaratLadderJournal>(journal);
  const std::uint64_t revision = ++ladderWriteRevision_;
  ladderWriter_.submit([this, location = *history_.location(), name = *ladderFile_, copy, revision,
                        generation = ladderFileGeneration_, alive = std::weak_ptr<int>(alive_)] {
    FinishedLadderWrite finished{generation, revision, false};
    // After a failed write nothing writes this file any more: a later copy would put in it what
    // the player was told had not been recorded.
    if (ladderFailedFile_ != generation) {
      try {
        // The whole journal is checked here rather than on the main thread, where each bet checks
        // only what it adds: a file is never given a journal that its load would refuse.
        if (!copy->valid()) {
          throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
        }
        history_.withLockAt(location, [&](const platform::UniqueFd& directory) {
          // Another process wrote the file since: its content wins and this store stops writing.
          if (history_.stamp(directory, name) != ladderStamp_) {
            throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
          }
          history_.write(directory, name, copy->encode());
          ladderStamp_ = history_.stamp(directory, name);
        });
        finished.ok = true;
      } catch (const std::exception&) {
        ladderFailedFile_ = generation;
      }
    }
    {
      const std::lock_guard lock(finishedMutex_);
      finishedLadderWrites_.push_back(finished);
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) {
        return;
      }
      applyLadderWrites();
    });
  });
  return revision;
}

void BaccaratStore::applyLadderWrites() {
  std::deque<FinishedLadderWrite> finished;
  {
    const std::lock_guard lock(finishedMutex_);
    finished.swap(finishedLadderWrites_);
  }
  auto batch = changes_.batch();
  bool settled = false;
  for (const auto& write : finished) {
    if (write.fileGeneration != ladderFileGeneration_) {
      continue;
    }
    if (write.ok) {
      // Each write holds the whole journal: it records every action adopted before it was asked for.
      while (!ladderRecordings_.empty() && ladderRecordings_.front().revision <= write.revision) {
        ladderRecordings_.pop_front();
        changes_.markChanged();
        settled = true;
      }
      continue;
    }
    // Nothing writes the journal any more. The actions not yet written are taken back: the file
    // does not hold them, and the player is told so.
    ladderSaveFailed_ = true;
    guideWatching_ = false;
    changes_.markChanged();
    settled = true;
    if (!ladderRecordings_.empty()) {
      const bool betLost = manualBetRecording();
      setLadderJournal(std::move(ladderRecordings_.front().before));
      ladderRecordings_.clear();
      if (budgetSession_ && budgetSession_->config().stakeStyle == JixBaccaratStakeStyle::ladder &&
          !ladderJournal_.run(budgetSession_->id())) {
        // The plan's run was never recorded: the plan did not start.
        budgetSession_.reset();
        publishWaiting(kLadderSaveFailed);
      }
      if (betLost) {
        manualBetRecordFailure_ = std::string(kBetNotSaved);
      }
    }
  }
  if (settled) {
    refreshBudget();
  }
}

void BaccaratStore::settleLadderWrites() {
  ladderWriter_.wait();
  applyLadderWrites();
}

void BaccaratStore::setLadderJournal(JixBaccaratLadderJournal journal) {
  ladderJournal_ = std::move(journal);
  ladderHasPending_.reset();
}

bool BaccaratStore::ladderHasPending() {
  if (!ladderHasPending_) ladderHasPending_ = ladderJournal_.hasPending();
  return *ladderHasPending_;
}

void BaccaratStore::pauseLadder() {
  const auto& runs = ladderJournal_.runs;
  if (std::all_of(runs.begin(), runs.end(), [](const JixBaccaratLadderRun& run) { return run.paused; })) {
    return;
  }
  JixBaccaratLadderJournal journal = ladderJournal_;
  journal.pause();
  if (journal != ladderJournal_) {
    requestLadderWrite(std::move(journal));
  }
}

void BaccaratStore::refreshLadderHistory() {
  if (ladderSaveFailed_ || ladderJournal_.runs.empty()) {
    return;
  }
  // A journal at its cap holds thousands of bets, nearly all settled long ago, and this runs on
  // every table event: tell whether any bet is one the walk below would act on before copying it.
  const bool anyRoundFlagged = !rounds_.cancelledRounds().empty() || rounds_.conflicts().size() != 0;
  if (!anyRoundFlagged && !ladderHasPending()) {
    return;
  }
  const auto mayAct = [this, anyRoundFlagged](const JixBaccaratManualBet& stored) {
    if (stored.unverifiedAt) {
      return false;
    }
    // A settled bet changes only when its round was cancelled or disputed since.
    if (stored.winner && !stored.conflict && !anyRoundFlagged) {
      return false;
    }
    const std::string key = stored.id();
    if (rounds_.cancelledRounds().contains(key)) {
      return true;
    }
    if (stored.winner == "cancelled") {
      return false;
    }
    if (rounds_.isConflict(key) || stored.conflict) {
      return true;
    }
    return !stored.winner &&
           (rounds_.record(key) != nullptr || laterRoundRecorded(stored.tableID, stored.roundID, stored.confirmedAt));
  };
  if (std::none_of(ladderJournal_.runs.begin(), ladderJournal_.runs.end(), [&](const JixBaccaratLadderRun& run) {
        return std::any_of(run.bets.begin(), run.bets.end(), mayAct);
      })) {
    return;
  }
  const std::int64_t now = nowMs();
  JixBaccaratLadderJournal journal = ladderJournal_;
  // Settling one bet may pause its run; walk a list of the bets as stored, not the changing runs.
  std::vector<JixBaccaratManualBet> bets;
  for (const auto& run : ladderJournal_.runs) {
    bets.insert(bets.end(), run.bets.begin(), run.bets.end());
  }
  for (const auto& stored : bets) {
    const std::string key = stored.id();
    if (stored.unverifiedAt) {
      continue;
    }
    // Every time compared with a bet's confirmation is local: the time this store took the
    // cancellation or the record, never the page's clock, which may run seconds apart from ours.
    const auto& cancelledRounds = rounds_.cancelledRounds();
    if (const auto cancelled = cancelledRounds.find(key); cancelled != cancelledRounds.end()) {
      (void)journal.settle(stored.tableID, stored.roundID, "cancelled", cancelled->second);
      continue;
    }
    if (stored.winner == "cancelled") {
      continue;
    }
    if (rounds_.isConflict(key)) {
      (void)journal.settle(stored.tableID, stored.roundID, "", now, JixBaccaratLadderJournal::Result::conflicting);
      continue;
    }
    if (stored.conflict) {
      // A conflict recorded before conflicts closed their bets; it can never settle now.
      (void)journal.closeUnverified(stored.tableID, stored.roundID, now);
      continue;
    }
    if (stored.winner) {
      continue;
    }
    const T9BaccaratRound* record = rounds_.record(key);
    if (record != nullptr && record->result.valid()) {
      if (journal.settle(record->tableID, record->roundID, record->result.winner, acceptedAt(*record))) {
        continue;
      }
    }
    // The round's result will not come, or came before the bet and cannot settle it: the bet
    // closes as unverified rather than hold the ladder for good.
    if (record != nullptr || laterRoundRecorded(stored.tableID, stored.roundID, stored.confirmedAt)) {
      (void)journal.closeUnverified(stored.tableID, stored.roundID, now);
    }
  }
  if (journal != ladderJournal_) {
    auto batch = changes_.batch();
    requestLadderWrite(std::move(journal));
    refreshBudget();
  }
}

}  // namespace jix::baccarat
