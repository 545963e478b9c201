// The betting plan, the ladder journal and the guide hints of the table store.

#include <algorithm>
#include <string>
#include <unordered_map>

#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/model/raw_value_enum.hpp"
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

std::unordered_map<std::string, const T9BaccaratRound*> indexByKey(const std::vector<T9BaccaratRound>& records) {
  std::unordered_map<std::string, const T9BaccaratRound*> index;
  index.reserve(records.size());
  for (const auto& record : records) {
    index.emplace(record.id(), &record);
  }
  return index;
}

std::string roundKey(std::int64_t table, std::string_view round) {
  return std::to_string(table) + ":" + std::string(round);
}

}  // namespace

// ---- Shared reads ----------------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::activeTable() const {
  return activeTableID_ ? table(*activeTableID_) : nullptr;
}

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
    case JixBaccaratPlanStrategy::patterns:
      break;
    case JixBaccaratPlanStrategy::dragon:
      filter = BaccaratRoadFilter::dragon;
      break;
    case JixBaccaratPlanStrategy::single:
      filter = BaccaratRoadFilter::singleJump;
      break;
    case JixBaccaratPlanStrategy::double_:
      filter = BaccaratRoadFilter::doubleJump;
      break;
    default:
      return std::nullopt;
  }
  return radarReading(*active).match(filter);
}

std::optional<std::string> BaccaratStore::planSide(JixBaccaratPlanStrategy strategy) const {
  switch (strategy) {
    case JixBaccaratPlanStrategy::banker:
      return "banker";
    case JixBaccaratPlanStrategy::player:
      return "player";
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
    if (!journal.start(*session) || !commitLadderHistory(journal)) {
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
      publishAdvice(JixBaccaratBudgetAdvice{
          State::unsettled, "已記錄 " + std::to_string(pending->tableID) + " 桌手動下注，等待同局完整結果",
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
  observation.bettingOpen = active != nullptr && active->status == BaccaratStatusTable::kBettingOpen &&
                            tableIsCurrent(*active, now);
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

void BaccaratStore::prepareLadderHistory(const std::string& fileName) {
  if (ladderSaveFailed_) {
    return;
  }
  auto batch = changes_.batch();
  ladderFile_ = fileName;
  ladderJournal_ = JixBaccaratLadderJournal();
  ladderStamp_.reset();
  changes_.markChanged();
  // A profile directory that cannot be opened at all says nothing about the journal in it. The
  // journal stays empty without blocking the ladder for good: the stamp left unset still keeps any
  // later write from replacing a file that turns out to exist.
  try {
    (void)history_.openDirectory();
  } catch (const std::exception&) {
    return;
  }
  try {
    history_.withLock([&](const platform::UniqueFd& directory) {
      const auto stamp = BaccaratHistoryFile::stamp(directory, fileName);
      ladderStamp_ = stamp;
      if (!stamp) {
        return;
      }
      const std::string bytes = BaccaratHistoryFile::read(directory, fileName);
      auto journal = JixBaccaratLadderJournal::decode(bytes, kMaxHistoryFileBytes);
      if (!journal || !journal->valid()) {
        throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
      }
      ladderJournal_ = std::move(*journal);
    });
  } catch (const std::exception&) {
    ladderJournal_ = JixBaccaratLadderJournal();
    ladderSaveFailed_ = true;
    return;
  }
  // A run never resumes after a load: the plan that owned it is gone.
  pauseLadder();
  if (ladderJournal_.runs.empty()) {
    return;
  }
  const JixBaccaratLadderRun& last = ladderJournal_.runs.back();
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
  if (!journal.valid() || ladderSaveFailed_) {
    return false;
  }
  auto batch = changes_.batch();
  if (ladderFile_) {
    const std::string name = *ladderFile_;
    try {
      history_.withLock([&](const platform::UniqueFd& directory) {
        // Another process wrote the file since: its content wins and this store stops writing.
        if (BaccaratHistoryFile::stamp(directory, name) != ladderStamp_) {
          throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
        }
        BaccaratHistoryFile::write(directory, name, journal.encode());
        ladderStamp_ = BaccaratHistoryFile::stamp(directory, name);
      });
    } catch (const std::exception&) {
      ladderSaveFailed_ = true;
      guideWatching_ = false;
      changes_.markChanged();
      return false;
    }
  }
  if (journal != ladderJournal_) {
    ladderJournal_ = journal;
    changes_.markChanged();
  }
  return true;
}

void BaccaratStore::pauseLadder() {
  JixBaccaratLadderJournal journal = ladderJournal_;
  journal.pause();
  if (journal != ladderJournal_) {
    (void)commitLadderHistory(journal);
  }
}

void BaccaratStore::refreshLadderHistory() {
  if (ladderSaveFailed_ || ladderJournal_.runs.empty()) {
    return;
  }
  const std::int64_t now = nowMs();
  JixBaccaratLadderJournal journal = ladderJournal_;
  const auto index = indexByKey(rounds_.records());
  // Settling one bet may pause its run; walk a list of the bets as stored, not the changing runs.
  std::vector<JixBaccaratManualBet> bets;
  for (const auto& run : ladderJournal_.runs) {
    bets.insert(bets.end(), run.bets.begin(), run.bets.end());
  }
  for (const auto& stored : bets) {
    const std::string key = stored.id();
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
    const auto found = index.find(key);
    if (found != index.end() && found->second->result.valid()) {
      const T9BaccaratRound& record = *found->second;
      (void)journal.settle(record.tableID, record.roundID, record.result.winner, record.observedAt);
    }
  }
  if (journal != ladderJournal_) {
    auto batch = changes_.batch();
    (void)commitLadderHistory(journal);
    refreshBudget();
  }
}

// ---- Guide -----------------------------------------------------------------------------------

std::optional<BaccaratGuideEntry> BaccaratStore::currentGuideEntry() const {
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr) {
    return std::nullopt;
  }
  for (const auto& entry : guideJournal_.entries) {
    if (entry.tableID == *activeTableID_ && entry.roundID == active->roundID) {
      return entry;
    }
  }
  return std::nullopt;
}

JixBaccaratPlanStrategy BaccaratStore::guideStrategy() const {
  return budgetSession_ ? budgetSession_->config().strategy : budgetDraft_.strategy;
}

bool BaccaratStore::guideIsActionable() const {
  if (!guideWatching_ || !connected() || guideSaveFailed_ || budgetAdvice_.terminal() || qaSwitch_.busy()) {
    return false;
  }
  const T9BaccaratTable* active = activeTable();
  if (active == nullptr || active->status != BaccaratStatusTable::kBettingOpen ||
      !tableIsCurrent(*active, nowMs())) {
    return false;
  }
  const auto entry = currentGuideEntry();
  return entry && !entry->conflict && !entry->winner;
}

std::string BaccaratStore::guideConditionReason() const {
  if (guideSaveFailed_) {
    return "提示紀錄未能安全儲存，已暫停新提示。";
  }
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
    case JixBaccaratPlanStrategy::player:
      return std::string(note(strategy));
    default: {
      const auto match = strategyMatch(strategy);
      return match ? match->reason() : "等待所選牌型條件；新資料會自動更新。";
    }
  }
}

void BaccaratStore::beginGuideObservation() {
  if (!connected() || !activeTableID_ || guideSaveFailed_ || budgetAdvice_.terminal()) {
    return;
  }
  auto batch = changes_.batch();
  guideWatching_ = true;
  refreshGuide();
  guideFocusRequest_ += 1;
  changes_.markChanged();
}

void BaccaratStore::requestGuideFocus() {
  auto batch = changes_.batch();
  guideFocusRequest_ += 1;
  changes_.markChanged();
}

void BaccaratStore::refreshGuide() {
  auto batch = changes_.batch();
  refreshLadderHistory();
  const std::int64_t now = nowMs();
  BaccaratGuideJournal journal = guideJournal_;
  bool changed = false;
  const auto index = indexByKey(rounds_.records());
  for (const auto& stored : guideJournal_.entries) {
    const std::string key = stored.id();
    if (rounds_.isConflict(key)) {
      changed = journal.markConflict(key) || changed;
      continue;
    }
    const auto found = index.find(key);
    if (found != index.end() && found->second->result.valid() && found->second->observedAt >= stored.lockedAt) {
      const T9BaccaratRound& record = *found->second;
      changed = journal.settle(record.tableID, record.roundID, record.result.winner, record.observedAt) || changed;
    }
  }
  if (budgetAdvice_.terminal() && guideWatching_) {
    guideWatching_ = false;
    changes_.markChanged();
  }
  bool locked = false;
  const T9BaccaratTable* active = activeTable();
  if (guideWatching_ && !guideSaveFailed_ && connected() && active != nullptr &&
      active->status == BaccaratStatusTable::kBettingOpen && tableIsCurrent(*active, now)) {
    const std::string key = roundKey(*activeTableID_, active->roundID);
    const bool resolved = index.contains(key) || rounds_.isConflict(key);
    const bool planWaits = budgetSession_ && budgetAdvice_.state != State::ready;
    const JixBaccaratPlanStrategy strategy = guideStrategy();
    std::optional<std::string> side;
    std::optional<std::string> inputHash;
    if (strategy == JixBaccaratPlanStrategy::shoe) {
      if (const auto forecast = currentShoeForecast()) {
        side = forecast->side();
        inputHash = forecast->inputHash;
      }
    } else {
      side = planSide(strategy);
    }
    if (!resolved && !planWaits && !qaSwitch_.busy() && side) {
      BaccaratGuideEntry entry;
      entry.tableID = *activeTableID_;
      entry.roundID = active->roundID;
      entry.strategy = std::string(rawValue(strategy));
      entry.side = *side;
      entry.reason = guideConditionReason();
      entry.lockedAt = now;
      const BaccaratTableState* state = tables_.state(*activeTableID_);
      entry.sourceAt = std::max(active->checkedAt, state == nullptr ? 0 : state->lastEventAt);
      if (budgetAdvice_.state == State::ready && budgetAdvice_.side == side) {
        entry.stakeCents = budgetAdvice_.stakeCents;
      }
      entry.inputHash = std::move(inputHash);
      locked = journal.lock(entry);
    }
  }
  if (changed || locked) {
    guideJournal_ = std::move(journal);
    guideDirty_ = true;
    changes_.markChanged();
    (void)saveGuideHistory();
  }
}

void BaccaratStore::prepareGuideHistory(const std::string& fileName) {
  auto batch = changes_.batch();
  guideFile_ = fileName;
  guideJournal_ = BaccaratGuideJournal();
  guideSaveFailed_ = false;
  guideLoadBlocked_ = false;
  guideDirty_ = false;
  guideWatching_ = false;
  changes_.markChanged();
  try {
    history_.withLock([&](const platform::UniqueFd& directory) {
      if (!BaccaratHistoryFile::stamp(directory, fileName)) {
        return;
      }
      const std::string bytes = BaccaratHistoryFile::read(directory, fileName);
      auto journal = BaccaratGuideJournal::decode(bytes, kMaxHistoryFileBytes);
      if (!journal || !journal->valid()) {
        throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
      }
      guideJournal_ = std::move(*journal);
    });
  } catch (const std::exception&) {
    guideSaveFailed_ = true;
    guideLoadBlocked_ = true;
  }
}

bool BaccaratStore::saveGuideHistory() {
  auto batch = changes_.batch();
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
  const std::string name = *guideFile_;
  try {
    history_.withLock([&](const platform::UniqueFd& directory) {
      BaccaratGuideJournal journal = guideJournal_;
      // Merged on every write, so that two processes writing one file keep each other's hints.
      if (BaccaratHistoryFile::stamp(directory, name)) {
        const auto disk = BaccaratGuideJournal::decode(BaccaratHistoryFile::read(directory, name), kMaxHistoryFileBytes);
        if (!disk || !disk->valid()) {
          throw BaccaratHistoryFile::Failure(T9HistoryStorageError::invalid);
        }
        (void)journal.merge(*disk);
      }
      BaccaratHistoryFile::write(directory, name, journal.encode());
      if (journal != guideJournal_) {
        guideJournal_ = std::move(journal);
      }
    });
  } catch (const std::exception&) {
    guideSaveFailed_ = true;
    guideWatching_ = false;
    return false;
  }
  guideSaveFailed_ = false;
  guideDirty_ = false;
  return true;
}

// ---- Manual bets -----------------------------------------------------------------------------

bool BaccaratStore::canConfirmManualBet() const {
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
  if (!entry || entry->conflict || entry->winner || entry->lockedAt < budgetSession_->startedAt() ||
      entry->strategy != rawValue(budgetSession_->config().strategy) || !entry->stakeCents ||
      *entry->stakeCents < 1 || qaSwitch_.busy()) {
    return false;
  }
  const std::string key = entry->id();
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
  manualBetRecordFailure_.clear();
  changes_.markChanged();
  const auto entry = currentGuideEntry();
  if (canConfirmManualBet() && budgetSession_ && entry && entry->tableID == table && entry->roundID == round) {
    JixBaccaratLadderJournal journal = ladderJournal_;
    if (!journal.confirm(budgetSession_->id(), table, round, side, stake, nowMs())) {
      manualBetRecordFailure_ = "這局已記錄，或填寫內容需要確認。";
      return false;
    }
    if (!commitLadderHistory(journal)) {
      manualBetRecordFailure_ = "未能保存紀錄，階梯已暫停。";
      return false;
    }
    refreshBudget();
    return true;
  }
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
