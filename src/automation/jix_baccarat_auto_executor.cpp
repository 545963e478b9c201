/*
 * Moves one bet at a time through the phases waiting, journal, prepared, sent and accepted, then
 * back to waiting once it settles. propose picks the bet, journaled reports the journal write,
 * takeForDispatch rechecks the table and releases the bet, accepted books the receipt and settled
 * books the result. Most calls first check that the executor is in the phase they expect, and
 * otherwise change nothing, so late or repeated answers leave the state as it was. Spend and the
 * sent count grow only when a receipt is booked, and net only on a consistent settlement. Anything
 * that cannot be matched goes to needsReview instead of back to waiting.
 */
#include "automation/jix_baccarat_auto_executor.hpp"

#include <algorithm>

#include "automation/automation_text.hpp"

namespace jix::automation {

namespace {

// With at most 18 digits, every valid round id is below the largest std::int64_t.
constexpr std::size_t kMaxRoundDigits = 18;

// All five flags must hold, and each one states that something is known, so a state that is merely
// unknown fails the same as a bad one.
bool safetyFlags(const JixBaccaratAutoSnapshot& snapshot) {
  return snapshot.foreground && snapshot.connected && snapshot.adapterVerified && snapshot.outstandingKnownEmpty &&
         snapshot.currentBetKnownEmpty;
}

}  // namespace

// Rejects an empty id, one longer than 18 characters, any byte that is not an ASCII digit, and ids
// made only of zeros; for example "000" fails at the last check, while "007" passes, so leading
// zeros are allowed.
bool JixBaccaratAutoExecutor::validRound(std::string_view round) {
  if (round.empty() || round.size() > kMaxRoundDigits) return false;
  if (!std::all_of(round.begin(), round.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return round.find_first_not_of('0') != std::string_view::npos;
}

// All four limits must be present and sane, and the stake must then lie between the minimum and
// the smaller of maximum and balance, on the increment grid counted from the minimum. Example:
// minimum 100, increment 50, maximum 1000, balance 500; stake 250 passes because (250-100)%50 is
// 0, 275 fails the grid and 600 fails the balance.
bool JixBaccaratAutoExecutor::limitsValid(const JixBaccaratAutoSnapshot& snapshot, std::int64_t stake) {
  if (!snapshot.balance || !snapshot.minimum || !snapshot.maximum || !snapshot.increment) return false;
  const std::int64_t minimum = *snapshot.minimum;
  if (*snapshot.balance < 0 || minimum < 1 || *snapshot.maximum < minimum || *snapshot.increment < 1) {
    return false;
  }
  if (stake < minimum || stake > *snapshot.maximum || stake > *snapshot.balance) return false;
  // Both are at least the minimum here, so the difference cannot overflow.
  return (stake - minimum) % *snapshot.increment == 0;
}

bool JixBaccaratAutoExecutor::fresh(std::int64_t observedAt, std::int64_t now) {
  return reading_window::fresh(observedAt, now);
}

// False whenever nothing is armed; otherwise the same four identity fields that arm compares by
// hand must equal the armed config.
bool JixBaccaratAutoExecutor::identityMatches(const JixBaccaratAutoSnapshot& snapshot) const {
  return config_ && snapshot.account == config_->account && snapshot.connection == config_->connection &&
         snapshot.version == config_->version && snapshot.table == config_->table;
}

// Also sets stopRequested_, so a bet that leaves review through a late receipt and then settles
// ends in stopped, never back in waiting.
void JixBaccaratAutoExecutor::toReview(std::string_view text) {
  stopRequested_ = true;
  phase_ = Phase::needsReview;
  detail_ = text;
}

// Arms only from idle, stopped or completed, with consent, with no unresolved journal and with
// room left in the ticket set. The config must be valid and the snapshot must be fresh, safe and
// of exactly the configured table, with a stake its limits allow.
bool JixBaccaratAutoExecutor::arm(const JixBaccaratAutoConfig& config, const JixBaccaratAutoSnapshot& snapshot,
                                  std::int64_t now, bool explicitConsent, bool unresolvedJournal) {
  if (phase_ != Phase::idle && phase_ != Phase::stopped && phase_ != Phase::completed) return false;
  if (!explicitConsent || unresolvedJournal) return false;
  if (usedTicketIDs_.size() >= kReceiptLimit) return false;
  if (!config.valid()) return false;
  if (snapshot.account != config.account || snapshot.connection != config.connection ||
      snapshot.version != config.version || snapshot.table != config.table) {
    return false;
  }
  if (!fresh(snapshot.observedAt, now)) return false;
  if (!validRound(snapshot.round) || !safetyFlags(snapshot)) return false;
  if (!limitsValid(snapshot, config.stake)) return false;

  // Moving in a default executor resets counters, net, pending bet, round set and stop flag for
  // each arming; only the used ticket ids are carried over.
  JixBaccaratAutoExecutor fresh;
  fresh.usedTicketIDs_ = std::move(usedTicketIDs_);
  *this = std::move(fresh);
  config_ = config;
  // Later readings older than this stamp are refused, so readings cannot go backwards in time.
  lastAt_ = snapshot.observedAt;
  // The round already running when the user armed is never bet on.
  usedRounds_ = {snapshot.round};
  phase_ = Phase::waiting;
  detail_ = "等待下一局";
  return true;
}

std::optional<JixBaccaratBetIntent> JixBaccaratAutoExecutor::propose(const JixBaccaratAutoSnapshot& snapshot,
                                                                     const std::optional<std::string>& signal,
                                                                     std::int64_t now) {
  // A failed identity, freshness, ordering, round, safety or limit check stops the executor. A
  // closed betting window, an already used round, or a signal that is missing or not "banker" or
  // "player" only yields nothing and keeps waiting.
  if (phase_ != Phase::waiting || !config_) return std::nullopt;
  // At kReceiptLimit booked tickets nothing more is proposed, and arm refuses too; since the
  // ticket set is never emptied, only a new executor can bet again.
  if (usedTicketIDs_.size() >= kReceiptLimit) {
    phase_ = Phase::stopped;
    detail_ = "交易紀錄需重新核對";
    return std::nullopt;
  }
  if (!identityMatches(snapshot) || !fresh(snapshot.observedAt, now) || snapshot.observedAt < lastAt_ ||
      !validRound(snapshot.round) || !safetyFlags(snapshot) || !limitsValid(snapshot, config_->stake)) {
    phase_ = Phase::stopped;
    detail_ = "連線或下注狀態待核對";
    return std::nullopt;
  }
  // The stamp advances only after every hard check has passed, so a rejected reading never moves
  // lastAt_.
  lastAt_ = snapshot.observedAt;
  if (!snapshot.bettingOpen || usedRounds_.contains(snapshot.round) || !signal ||
      (*signal != "banker" && *signal != "player")) {
    return std::nullopt;
  }
  // Limits end in completed, not stopped: with maxRounds 3 and three bets booked, no intent is
  // made.
  if (config_->maxRounds && sentCount_ >= *config_->maxRounds) {
    phase_ = Phase::completed;
    detail_ = "已達局數";
    return std::nullopt;
  }
  // nextSpend is the spend if this bet is booked: spend 900, stake 200 and maxSpend 1000 give
  // 1100, which completes, so the booked spend never passes maxSpend.
  std::int64_t nextSpend = 0;
  if (__builtin_add_overflow(spend_, config_->stake, &nextSpend)) {
    phase_ = Phase::stopped;
    detail_ = "投入數值待核對";
    return std::nullopt;
  }
  if (config_->maxSpend && nextSpend > *config_->maxSpend) {
    phase_ = Phase::completed;
    detail_ = "已達投入設定";
    return std::nullopt;
  }
  // stopLoss is at least 1, so its negation cannot overflow.
  if (config_->stopLoss && net_ <= -*config_->stopLoss) {
    // The comparison uses <=, so net_ -500 with stopLoss 500 already completes.
    phase_ = Phase::completed;
    detail_ = "已達停損設定";
    return std::nullopt;
  }
  // Each proposal gets a new intent id. The round is marked used at once, so even a bet that is
  // later dropped never leads to a second proposal in that round.
  JixBaccaratBetIntent intent{automation_text::newIntentID(),
                              config_->account,
                              config_->connection,
                              config_->version,
                              config_->table,
                              snapshot.round,
                              *signal,
                              config_->stake,
                              now};
  usedRounds_.insert(snapshot.round);
  pending_ = intent;
  phase_ = Phase::journal;
  detail_ = "準備核對本局";
  return intent;
}

// Ignored unless it names the pending intent while in the journal phase; a failed reservation
// drops the intent and stops, and nothing has been sent.
void JixBaccaratAutoExecutor::journaled(std::string_view intentID, bool succeeded) {
  if (phase_ != Phase::journal || !pending_ || pending_->id != intentID) return;
  if (succeeded) {
    phase_ = Phase::prepared;
    detail_ = "等待送出";
    return;
  }
  pending_.reset();
  phase_ = Phase::stopped;
  detail_ = "紀錄未完成，未送出";
}

// Last gate before the adapter: the reading must still show the same round open and the stake
// still allowed. Any change stops without sending; a pass moves to sent and returns the pending
// intent.
std::optional<JixBaccaratBetIntent> JixBaccaratAutoExecutor::takeForDispatch(std::string_view intentID,
                                                                             const JixBaccaratAutoSnapshot& snapshot,
                                                                             std::int64_t now) {
  if (phase_ != Phase::prepared || !config_ || !pending_ || pending_->id != intentID) return std::nullopt;
  if (!identityMatches(snapshot) || !fresh(snapshot.observedAt, now) || snapshot.observedAt < lastAt_ ||
      snapshot.round != pending_->round || !snapshot.bettingOpen || !safetyFlags(snapshot) ||
      !limitsValid(snapshot, pending_->stake)) {
    phase_ = Phase::stopped;
    detail_ = "本局狀態已改變，未送出";
    return std::nullopt;
  }
  lastAt_ = snapshot.observedAt;
  phase_ = Phase::sent;
  detail_ = "等待下注確認";
  return pending_;
}

// Answers are taken in sent and in needsReview, so a receipt that arrives after transportUncertain
// or stop can still book the bet. A second receipt while a ticket is already booked, a receipt
// that does not match, or a ticket id seen before all go to review without booking.
void JixBaccaratAutoExecutor::accepted(const JixBaccaratBetReceipt& receipt) {
  if ((phase_ != Phase::sent && phase_ != Phase::needsReview) || !pending_) return;
  if (ticketID_) {
    toReview("結算結果待核對，不會重送");
    return;
  }
  if (!receipt.matches(*pending_) || usedTicketIDs_.contains(receipt.ticketID)) {
    toReview("下注結果待核對，不會重送");
    return;
  }
  std::int64_t nextSpend = 0;
  if (__builtin_add_overflow(spend_, pending_->stake, &nextSpend)) {
    toReview("投入數值待核對");
    return;
  }
  usedTicketIDs_.insert(receipt.ticketID);
  spend_ = nextSpend;
  sentCount_ += 1;
  ticketID_ = receipt.ticketID;
  phase_ = Phase::accepted;
  detail_ = "已下注，等待結算";
}

void JixBaccaratAutoExecutor::transportUncertain(std::string_view intentID) {
  if (phase_ != Phase::sent || !pending_ || pending_->id != intentID) return;
  toReview("下注結果待核對，不會重送");
}

// The result is booked only when it is authoritative, agrees on ticket, table, round and stake,
// and has a payout within [0, kMaxPayout]. Net changes by payout minus stake: stake 200 with
// payout 400 adds 200, and payout 0 subtracts 200.
void JixBaccaratAutoExecutor::settled(const JixBaccaratSettlement& settlement) {
  if (phase_ != Phase::accepted || !pending_) return;
  if (!settlement.authoritative || !ticketID_ || settlement.ticketID != *ticketID_ ||
      settlement.table != pending_->table || settlement.round != pending_->round ||
      settlement.stake != pending_->stake || settlement.payout < 0 || settlement.payout > kMaxPayout) {
    toReview("結算待核對");
    return;
  }
  std::int64_t result = 0;
  std::int64_t nextNet = 0;
  if (__builtin_sub_overflow(settlement.payout, settlement.stake, &result) ||
      __builtin_add_overflow(net_, result, &nextNet)) {
    toReview("結算數值待核對");
    return;
  }
  net_ = nextNet;
  pending_.reset();
  ticketID_.reset();
  // A stop asked for while the bet was open takes effect here, once the bet has settled.
  if (stopRequested_) {
    phase_ = Phase::stopped;
    detail_ = "已停止";
  } else {
    phase_ = Phase::waiting;
    detail_ = "等待下一局";
  }
}

// Only an accepted bet can be moved to review this way; other phases are left alone.
void JixBaccaratAutoExecutor::settlementUncertain() {
  if (phase_ != Phase::accepted) return;
  toReview("結算結果待核對，不會重送");
}

// A bet that may already be with the game is never dropped: accepted keeps waiting for its
// settlement, sent goes to review, and review only records the stop.
void JixBaccaratAutoExecutor::stop() {
  switch (phase_) {
    case Phase::needsReview: stopRequested_ = true; return;
    case Phase::accepted:
      stopRequested_ = true;
      detail_ = "已停止，等待本局結算";
      return;
    case Phase::sent: toReview("已停止，下注結果待核對"); return;
    default:
      // A proposed or journalled bet is dropped before it is ever sent.
      pending_.reset();
      phase_ = Phase::stopped;
      detail_ = "已停止";
      return;
  }
}

// Clears config and pending from any phase, so a new arm is needed afterwards; provenUnsent
// changes only the text, and the phase is needsReview either way.
void JixBaccaratAutoExecutor::recoverUnresolvedJournal(bool provenUnsent) {
  config_.reset();
  pending_.reset();
  phase_ = Phase::needsReview;
  detail_ = provenUnsent ? "上一筆未送出，請確認後重新設定" : "前一筆下注待核對，不會自動重送";
}

// Leaves review for stopped and forgets the config. The ticket set is kept, so tickets booked
// earlier still count against any new receipt.
void JixBaccaratAutoExecutor::provenUnsent() {
  if (phase_ != Phase::needsReview) return;
  config_.reset();
  pending_.reset();
  stopRequested_ = true;
  phase_ = Phase::stopped;
  detail_ = "上一筆未送出，請重新設定";
}

}  // namespace jix::automation
