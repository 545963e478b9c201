/*
 * Runs automatic slot spins as a phase machine. `arm` checks a config against a live snapshot and
 * moves to waiting; `propose` turns a checked snapshot into an intent and moves to journal;
 * `journaled`, `takeForDispatch`, `accepted` and `settled` then carry it through prepared, sent
 * and accepted to waiting, stageConfirmation, stopped or completed. Each call checks the phase
 * and, where one is given, the intent ID, so a call out of order is ignored or refused. State
 * shared across spins is `rounds_`, `spent_`, `net_`, the used ready and transaction ID sets and
 * `lastAt_`. Any doubt about a spin that was sent ends in needsReview, never in waiting.
 */
#include "automation/jix_slot_auto_executor.hpp"

#include <algorithm>

#include "automation/automation_text.hpp"
#include "platform/text.hpp"

namespace jix::automation {

namespace {

using Plan = JixSlotAutoConfig::Plan;

// Linear search over the snapshot's legal stakes; it is called only after `safe` has passed, which
// caps that list at kMaxLegalStakes entries.
bool offered(const std::vector<std::int64_t>& legalStakes, std::int64_t stake) {
  return std::find(legalStakes.begin(), legalStakes.end(), stake) != legalStakes.end();
}

}  // namespace

// Ready IDs for "golden-seth" are checked as lowercase hex against kGoldenSethReadyIDDigits; every
// other game is checked with `isIdentifier` against kMaxReadyIDBytes.
bool JixSlotAutoExecutor::validReadyID(std::string_view readyID, std::string_view game) {
  if (game == "golden-seth") {
    return platform::text::isLowerHex(readyID, kGoldenSethReadyIDDigits);
  }
  return automation_text::isIdentifier(readyID, kMaxReadyIDBytes);
}

// With no config, every snapshot is rejected; otherwise all six identity fields must equal the
// armed config, so a reading from another account, room or mode can never drive a spin.
bool JixSlotAutoExecutor::same(const JixSlotAutoSnapshot& snapshot) const {
  return config_ && snapshot.account == config_->account && snapshot.connection == config_->connection &&
         snapshot.game == config_->game && snapshot.version == config_->version && snapshot.room == config_->room &&
         snapshot.mode == config_->mode;
}

bool JixSlotAutoExecutor::safe(const JixSlotAutoSnapshot& snapshot, std::int64_t now) const {
  if (!config_ || !same(snapshot)) return false;
  // A reading older than the last one acted on is refused, so a late reading cannot replace a
  // newer one; an equal timestamp passes.
  if (!reading_window::fresh(snapshot.observedAt, now) || snapshot.observedAt < lastAt_) {
    return false;
  }
  // Each "known" flag must be affirmatively true, so a state the page cannot confirm counts as
  // unsafe.
  if (!snapshot.foreground || !snapshot.connected || !snapshot.adapterVerified || !snapshot.idle ||
      !snapshot.autoplayKnownStopped || !snapshot.freeGameKnownInactive || !snapshot.outstandingKnownEmpty) {
    return false;
  }
  if (!validReadyID(snapshot.readyID, config_->game)) return false;
  if (!snapshot.balance || *snapshot.balance < 0) return false;
  // Refuses an empty or oversized list; each stake must lie in 1..kMaxAmount.
  if (snapshot.legalStakes.empty() || snapshot.legalStakes.size() > kMaxLegalStakes) return false;
  return std::all_of(snapshot.legalStakes.begin(), snapshot.legalStakes.end(),
                     [](std::int64_t stake) { return stake >= 1 && stake <= JixSlotAutoConfig::kMaxAmount; });
}

bool JixSlotAutoExecutor::readyIDExpected(const JixSlotAutoSnapshot& snapshot) const {
  // Only the ready ID the executor expects, and never one already used, so one spin opportunity
  // yields at most one intent.
  return expectedReadyID_ && *expectedReadyID_ == snapshot.readyID && !usedReadyIDs_.contains(snapshot.readyID);
}

// Reads `config_` without checking it. Example: a ladder after 60 settled spins gives stakes[1]
// (60 ≥ 50, < 70), and after 95 gives stakes[3]; flatTail always gives stakes[0].
std::int64_t JixSlotAutoExecutor::planStake(std::int64_t settledRounds) const {
  const auto& stakes = config_->stakes;
  if (config_->plan == Plan::flatTail) return stakes[0];
  if (settledRounds < kFirstStageEnd) return stakes[0];
  if (settledRounds < kSecondStageEnd) return stakes[1];
  if (settledRounds < kThirdStageEnd) return stakes[2];
  return stakes[3];
}

std::optional<std::int64_t> JixSlotAutoExecutor::expectedStake() const {
  if (phase_ != Phase::waiting || !config_) return std::nullopt;
  if (config_->plan == Plan::flatTail) {
    if (rounds_ >= kFlatTailSpins) return std::nullopt;
    return config_->stakes[0];
  }
  if (rounds_ >= kLadderSpins) return std::nullopt;
  // Spins 0–49 need no approval, 50–89 need level 1, and 90 onward need level 2; with rounds_ at
  // 90 and stageApproval_ at 1, no stake is offered until `confirmStage` sets level 2.
  const int approvalNeeded = rounds_ < kFirstStageEnd ? 0 : rounds_ < kThirdStageEnd ? 1 : 2;
  if (stageApproval_ < approvalNeeded) return std::nullopt;
  return planStake(rounds_);
}

// Also sets stopRequested_, so a later settlement of this spin ends in stopped rather than
// waiting.
void JixSlotAutoExecutor::toReview(std::string_view text) {
  stopRequested_ = true;
  phase_ = Phase::needsReview;
  detail_ = text;
}

bool JixSlotAutoExecutor::arm(const JixSlotAutoConfig& config, const JixSlotAutoSnapshot& snapshot, std::int64_t now,
                              bool explicitConsent, bool unresolvedJournal) {
  // Arming is only possible from a resting phase; every mid-spin phase and needsReview refuse.
  if (phase_ != Phase::idle && phase_ != Phase::stopped && phase_ != Phase::completed) return false;
  if (!explicitConsent || unresolvedJournal || !config.valid()) return false;
  if (usedTransactionIDs_.size() >= kReceiptLimit) return false;

  // The run is built on a fresh executor and swapped in only after every check passes, so a failed
  // arm leaves the current state untouched. Only usedTransactionIDs_ carries over; rounds, spend,
  // net, approvals and used ready IDs start again from empty.
  JixSlotAutoExecutor fresh;
  fresh.usedTransactionIDs_ = usedTransactionIDs_;
  fresh.config_ = config;
  if (!fresh.safe(snapshot, now)) return false;
  // Every configured stake must be on offer now, not just the first one.
  if (!std::all_of(config.stakes.begin(), config.stakes.end(),
                   [&snapshot](std::int64_t stake) { return offered(snapshot.legalStakes, stake); })) {
    return false;
  }
  fresh.expectedReadyID_ = snapshot.readyID;
  fresh.lastAt_ = snapshot.observedAt;
  fresh.phase_ = Phase::waiting;
  fresh.detail_ = "準備下一局";
  *this = std::move(fresh);
  return true;
}

// Dry run of `propose`'s checks for a given amount. It changes no state and does not compare
// `snapshot.stake`.
bool JixSlotAutoExecutor::canPrepare(const JixSlotAutoSnapshot& snapshot, std::int64_t amount, std::int64_t now) const {
  if (phase_ != Phase::waiting || usedTransactionIDs_.size() >= kReceiptLimit) return false;
  const auto stake = expectedStake();
  if (!stake || *stake != amount) return false;
  if (!safe(snapshot, now) || !readyIDExpected(snapshot)) return false;
  if (!offered(snapshot.legalStakes, amount) || *snapshot.balance < amount) return false;
  std::int64_t nextSpent = 0;
  // Overflow counts as a refusal. Example: spent 900 plus 100 against maxSpend 1000 passes; spent
  // 950 plus 100 fails.
  if (__builtin_add_overflow(spent_, amount, &nextSpent)) return false;
  return !config_->maxSpend || *config_->maxSpend >= nextSpent;
}

bool JixSlotAutoExecutor::confirmStage(const JixSlotAutoSnapshot& snapshot, std::int64_t now, bool explicitConsent) {
  if (phase_ != Phase::stageConfirmation || !explicitConsent || !config_) return false;
  if (!safe(snapshot, now) || !readyIDExpected(snapshot)) return false;
  // Approval is granted only at the stage boundaries: 50 settled spins grant level 1 and 90 grant
  // level 2.
  if (rounds_ != kFirstStageEnd && rounds_ != kThirdStageEnd) return false;
  stageApproval_ = rounds_ == kFirstStageEnd ? 1 : 2;
  lastAt_ = snapshot.observedAt;
  phase_ = Phase::waiting;
  detail_ = "準備下一階段";
  return true;
}

std::optional<JixSlotSpinIntent> JixSlotAutoExecutor::propose(const JixSlotAutoSnapshot& snapshot, std::int64_t now) {
  const auto expected = expectedStake();
  if (phase_ != Phase::waiting || !config_ || !expected) return std::nullopt;
  const std::int64_t stake = *expected;
  // The ledger is full, so the run stops; nothing was sent, so no review is needed.
  if (usedTransactionIDs_.size() >= kReceiptLimit) {
    phase_ = Phase::stopped;
    detail_ = "交易紀錄需重新核對";
    return std::nullopt;
  }
  // Besides matching identity and ready ID, the game must already show the planned stake, and the
  // balance must cover it without exceeding kMaxAmount.
  if (!safe(snapshot, now) || !readyIDExpected(snapshot) || snapshot.stake != stake ||
      !offered(snapshot.legalStakes, stake) || !snapshot.balance || *snapshot.balance < stake ||
      *snapshot.balance > JixSlotAutoConfig::kMaxAmount) {
    phase_ = Phase::stopped;
    detail_ = "遊戲狀態或注額待核對";
    return std::nullopt;
  }
  std::int64_t nextSpent = 0;
  if (__builtin_add_overflow(spent_, stake, &nextSpent)) {
    phase_ = Phase::stopped;
    detail_ = "投入金額待核對";
    return std::nullopt;
  }
  // Reaching a configured limit ends the run as completed rather than stopped.
  if (config_->maxSpend && *config_->maxSpend < nextSpent) {
    phase_ = Phase::completed;
    detail_ = "已達投入上限";
    return std::nullopt;
  }
  // stopLoss is at least 1, so its negation cannot overflow.
  if (config_->stopLoss && net_ <= -*config_->stopLoss) {
    phase_ = Phase::completed;
    detail_ = "已達停損設定";
    return std::nullopt;
  }
  JixSlotSpinIntent intent{automation_text::newIntentID(),
                           config_->account,
                           config_->connection,
                           config_->game,
                           config_->version,
                           config_->room,
                           config_->mode,
                           snapshot.readyID,
                           stake,
                           now,
                           *snapshot.balance};
  // The ready ID is burned before journaling, so even if the journal write fails, this opportunity
  // never yields a second intent.
  usedReadyIDs_.insert(snapshot.readyID);
  pending_ = intent;
  lastAt_ = snapshot.observedAt;
  phase_ = Phase::journal;
  detail_ = "記錄本局";
  return intent;
}

void JixSlotAutoExecutor::journaled(std::string_view intentID, bool succeeded) {
  if (phase_ != Phase::journal || !pending_ || pending_->id != intentID) return;
  if (succeeded) {
    phase_ = Phase::prepared;
    detail_ = "等待送出";
    return;
  }
  // On a failed write the intent is dropped and the run stops; the ready ID stays used.
  pending_.reset();
  phase_ = Phase::stopped;
  detail_ = "紀錄失敗，未送出";
}

std::optional<JixSlotSpinIntent> JixSlotAutoExecutor::takeForDispatch(std::string_view intentID,
                                                                      const JixSlotAutoSnapshot& snapshot,
                                                                      std::int64_t now) {
  if (phase_ != Phase::prepared || !pending_ || pending_->id != intentID) return std::nullopt;
  const JixSlotSpinIntent& intent = *pending_;
  // The balance must still equal the one recorded at propose time, so any change in between holds
  // the spin back; nothing was sent, so the phase becomes stopped, not needsReview.
  const bool release = safe(snapshot, now) && snapshot.readyID == intent.readyID && snapshot.stake == intent.stake &&
                       offered(snapshot.legalStakes, intent.stake) && snapshot.balance == intent.balanceBefore &&
                       intent.balanceBefore >= intent.stake;
  if (!release) {
    phase_ = Phase::stopped;
    detail_ = "本局狀態已改變，未送出";
    return std::nullopt;
  }
  lastAt_ = snapshot.observedAt;
  phase_ = Phase::sent;
  detail_ = "等待下注回報";
  // Returns a copy; `pending_` stays held until the spin is settled or cleared.
  return pending_;
}

void JixSlotAutoExecutor::accepted(const JixSlotSpinReceipt& receipt) {
  // needsReview is accepted so that a late receipt arriving after `transportUncertain` can still
  // be booked. A receipt that comes when a ticket is already held is a second receipt and goes to
  // review.
  if ((phase_ != Phase::sent && phase_ != Phase::needsReview) || !pending_) return;
  if (ticket_) {
    toReview("結算結果待核對，不會重送");
    return;
  }
  if (!receipt.matches(*pending_) || usedTransactionIDs_.contains(receipt.transactionID)) {
    toReview("下注結果待核對，不會重送");
    return;
  }
  std::int64_t nextSpent = 0;
  if (__builtin_add_overflow(spent_, pending_->stake, &nextSpent)) {
    toReview("投入金額待核對");
    return;
  }
  // `spent_` grows only on a matching receipt, so a spin left uncertain is not counted.
  usedTransactionIDs_.insert(receipt.transactionID);
  spent_ = nextSpent;
  ticket_ = receipt.transactionID;
  phase_ = Phase::accepted;
  detail_ = "等待整輪結算";
}

void JixSlotAutoExecutor::transportUncertain(std::string_view intentID) {
  if (phase_ != Phase::sent || !pending_ || pending_->id != intentID) return;
  toReview("下注結果待核對，不會重送");
}

void JixSlotAutoExecutor::duplicateReadyIDNotSent(std::string_view intentID) {
  if (phase_ != Phase::sent || !pending_ || pending_->id != intentID) return;
  // The spin was reported as not placed, so the intent is dropped outright instead of going to
  // review.
  pending_.reset();
  ticket_.reset();
  stopRequested_ = true;
  phase_ = Phase::stopped;
  detail_ = "這個局次已有紀錄，本次未下注";
}

void JixSlotAutoExecutor::settlementUncertain() {
  if (phase_ != Phase::accepted) return;
  toReview("結算結果有衝突，暫停核對");
}

void JixSlotAutoExecutor::settled(const JixSlotSpinSettlement& settlement) {
  // A partial settlement is ignored: the spin stays accepted until its whole cycle is booked.
  if (phase_ != Phase::accepted || !pending_ || !config_ || !settlement.cycleComplete) return;
  const JixSlotSpinIntent& intent = *pending_;
  // Refuses any settlement that is not authoritative or whose transaction, identity or stake
  // differs from the booked spin, and any payout outside 0..kMaxAmount.
  if (!settlement.authoritative || !ticket_ || *ticket_ != settlement.transactionID ||
      settlement.account != intent.account || settlement.connection != intent.connection ||
      settlement.game != intent.game || settlement.version != intent.version || settlement.room != intent.room ||
      settlement.mode != intent.mode || settlement.stake != intent.stake || settlement.payout < 0 ||
      settlement.payout > JixSlotAutoConfig::kMaxAmount) {
    toReview("本輪結算待核對");
    return;
  }
  std::int64_t result = 0;
  std::int64_t nextNet = 0;
  // Example: stake 10 and payout 25 give a result of 15, which moves net from -40 to -25.
  if (__builtin_sub_overflow(settlement.payout, intent.stake, &result) ||
      __builtin_add_overflow(net_, result, &nextNet)) {
    toReview("結算金額待核對");
    return;
  }
  const std::int64_t stake = intent.stake;
  net_ = nextNet;
  rounds_ += 1;
  pending_.reset();
  ticket_.reset();

  // This is checked after booking, so a stop made while accepted still records the spin's result.
  if (stopRequested_) {
    phase_ = Phase::stopped;
    detail_ = "已停止";
    return;
  }
  if (config_->stopLoss && net_ <= -*config_->stopLoss) {
    phase_ = Phase::completed;
    detail_ = "已達停損設定";
    return;
  }
  if (config_->plan == Plan::flatTail) {
    if (settlement.includedFreeGame) {
      phase_ = Phase::completed;
      detail_ = "免費局已結算";
      return;
    }
    if (rounds_ >= kFlatTailSpins) {
      phase_ = Phase::completed;
      detail_ = "50 局已完成";
      return;
    }
  } else {
    // The big-win check applies only after the third stage and uses integer division: payout 95 on
    // stake 10 gives 9, which does not reach a multiple of 10.
    if (rounds_ > kThirdStageEnd && config_->attackWinMultiple &&
        settlement.payout / stake >= *config_->attackWinMultiple) {
      phase_ = Phase::completed;
      detail_ = "已達大獎設定";
      return;
    }
    if (rounds_ >= kLadderSpins) {
      phase_ = Phase::completed;
      detail_ = "120 局已完成";
      return;
    }
  }
  if (config_->maxSpend) {
    std::int64_t nextSpent = 0;
    // Checks whether the next planned stake fits: with spent 980, a next stake of 30 and maxSpend
    // 1000, the run ends as completed.
    if (__builtin_add_overflow(spent_, planStake(rounds_), &nextSpent) || nextSpent > *config_->maxSpend) {
      phase_ = Phase::completed;
      detail_ = "剩餘投入額不足下一局";
      return;
    }
  }
  // The next opportunity comes only from the settlement; if it is missing, invalid or already
  // used, the run stops.
  if (!settlement.nextReadyID || !validReadyID(*settlement.nextReadyID, config_->game) ||
      usedReadyIDs_.contains(*settlement.nextReadyID)) {
    expectedReadyID_.reset();
    phase_ = Phase::stopped;
    detail_ = "下一局狀態待核對，已停止";
    return;
  }
  expectedReadyID_ = settlement.nextReadyID;
  // At 50 and 90 settled ladder spins, the run pauses until `confirmStage` is called.
  if (config_->plan == Plan::ladder && (rounds_ == kFirstStageEnd || rounds_ == kThirdStageEnd)) {
    phase_ = Phase::stageConfirmation;
    detail_ = "確認下一階段";
    return;
  }
  phase_ = Phase::waiting;
  detail_ = "準備下一局";
}

void JixSlotAutoExecutor::stop() {
  // What stop does depends on the phase. accepted waits for its settlement, sent goes to review
  // because the spin may have been placed, and every other phase, including journal and prepared,
  // drops the intent and stops.
  switch (phase_) {
    case Phase::needsReview: stopRequested_ = true; return;
    case Phase::accepted:
      stopRequested_ = true;
      detail_ = "已停止，等待整輪結算";
      return;
    case Phase::sent: toReview("已停止，下注結果待核對"); return;
    default:
      pending_.reset();
      phase_ = Phase::stopped;
      detail_ = "已停止";
      return;
  }
}

// Unconditional: clears the config and leaves needsReview, which `arm` refuses until
// `provenUnsent` moves the phase to stopped.
void JixSlotAutoExecutor::recoverUnresolvedJournal(bool provenUnsent) {
  config_.reset();
  pending_.reset();
  phase_ = Phase::needsReview;
  detail_ = provenUnsent ? "上一局未送出，請確認後重新設定" : "前一局待核對，不會自動重送";
}

void JixSlotAutoExecutor::provenUnsent() {
  // Acts only from needsReview. It ends in stopped, from which a new arm is allowed.
  if (phase_ != Phase::needsReview) return;
  config_.reset();
  pending_.reset();
  stopRequested_ = true;
  phase_ = Phase::stopped;
  detail_ = "上一局未送出，請重新設定";
}

}  // namespace jix::automation
