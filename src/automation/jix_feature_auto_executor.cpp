/*
 * Carries one armed free-game purchase through its phases: arm resets everything but the receipt
 * history, propose turns a fresh matching board into one intent, journaled and takeForDispatch
 * release that intent only after a re-read snapshot agrees with it, and accepted and settled
 * record the receipt and the complete settlement before returning to watching. The calls must come
 * in that order; each method checks the phase and, where one is passed, the intent ID, and
 * otherwise returns without changing anything. Once an intent is sent, any doubt moves the
 * executor to needsReview, which also sets stopRequested_.
 */
#include "automation/jix_feature_auto_executor.hpp"

#include "automation/automation_text.hpp"

namespace jix::automation {

namespace {

constexpr std::string_view kGodsOfWar = "GodsofWarThorVSSeth";

}  // namespace

// Shared check for board and quote IDs, bounded by kMaxIdentifierBytes.
bool JixFeatureAutoExecutor::id(std::string_view value) {
  return automation_text::isIdentifier(value, kMaxIdentifierBytes);
}

bool JixFeatureAutoExecutor::safe(const JixFeatureAutoSnapshot& snapshot, const JixFeatureAutoConfig& config,
                                  std::int64_t now) {
  // Every identity field of the snapshot must equal the armed configuration, the reading must be
  // fresh against `now`, and the game must report itself foreground, connected, verified, outside
  // a free game and with nothing outstanding.
  if (snapshot.account != config.account || snapshot.connection != config.connection || snapshot.game != config.game ||
      snapshot.version != config.version) {
    return false;
  }
  if (snapshot.room != config.room || snapshot.mode != config.mode) return false;
  if (!reading_window::fresh(snapshot.observedAt, now)) return false;
  if (!id(snapshot.boardID)) return false;
  return snapshot.foreground && snapshot.connected && snapshot.adapterVerified && snapshot.freeGameKnownInactive &&
         snapshot.outstandingKnownEmpty;
}

void JixFeatureAutoExecutor::toReview(std::string_view text) {
  // Setting the stop flag here means a settlement that later arrives for this purchase ends in
  // stopped rather than in watching.
  stopRequested_ = true;
  phase_ = Phase::needsReview;
  detail_ = text;
}

bool JixFeatureAutoExecutor::arm(const JixFeatureAutoConfig& config, const JixFeatureAutoSnapshot& snapshot,
                                 std::int64_t now, bool explicitConsent, bool unresolvedJournal) {
  // Arming is refused while a purchase is in flight or in review.
  if (phase_ != Phase::idle && phase_ != Phase::stopped && phase_ != Phase::completed) return false;
  if (!explicitConsent || unresolvedJournal || !config.valid()) return false;
  // The receipt history is carried over and never shrinks, so after kReceiptLimit receipts no
  // further arming is possible.
  if (usedTransactionIDs_.size() >= kReceiptLimit) return false;
  if (!safe(snapshot, config, now)) return false;

  // Move-assigning a default executor resets the phase, counters and board set; purchases_, spent_
  // and net_ start again at zero, and only the used transaction IDs are kept.
  JixFeatureAutoExecutor fresh;
  fresh.usedTransactionIDs_ = std::move(usedTransactionIDs_);
  *this = std::move(fresh);
  config_ = config;
  // Baseline for propose and takeForDispatch, which refuse any snapshot observed before it.
  lastAt_ = snapshot.observedAt;
  // The board on screen when the user armed is never bought on, even when it matches.
  usedBoards_ = {snapshot.boardID};
  phase_ = Phase::watching;
  detail_ = "等待新的圖案條件";
  return true;
}

bool JixFeatureAutoExecutor::boardCallsForPurchase(const JixFeatureAutoSnapshot& snapshot,
                                                   const std::optional<symbols::JixSymbolBoard>& board,
                                                   const symbols::JixSymbolSettings& settings,
                                                   const symbols::JixSymbolProfile& profile, std::int64_t now) const {
  // Each failed check here passes the board over without changing the phase.
  if (!board || !settings.enabled) return false;
  if (profile.game != config_->game || profile.version != config_->version) return false;
  // The first provider value requires a room in the configuration and the second forbids one; any
  // other provider is never bought on.
  if (profile.provider == "ATG") {
    if (!config_->room) return false;
  } else if (profile.provider == "RSG") {
    if (config_->room) return false;
  } else {
    return false;
  }
  // Only this one game takes a mode, and it must be one of the two listed; every other game must
  // have none configured.
  if (profile.game == kGodsOfWar) {
    if (config_->mode != "thor" && config_->mode != "seth") return false;
  } else if (config_->mode) {
    return false;
  }
  // Only a board known to be a base-game board is bought on; boards without the flag never are.
  if (board->id != snapshot.boardID || !board->isNew || board->freeGame != false) return false;
  if (board->room != config_->room || board->mode != config_->mode) return false;
  if (!reading_window::within(board->at, now, kBoardWindowMs)) return false;
  const auto result = symbols::JixSymbolRules::evaluate(settings, profile, *board);
  if (!result || !result->matched) return false;
  if (usedBoards_.contains(board->id)) return false;
  // The game must be idle, auto-spin known stopped, and the configured feature already selected.
  if (!snapshot.idle || !snapshot.autoSpinKnownStopped) return false;
  return snapshot.selectedFeature == config_->feature;
}

std::optional<JixFeaturePurchaseIntent> JixFeatureAutoExecutor::propose(
    const JixFeatureAutoSnapshot& snapshot, const std::optional<symbols::JixSymbolBoard>& board,
    const symbols::JixSymbolSettings& settings, const symbols::JixSymbolProfile& profile, std::int64_t now) {
  if (phase_ != Phase::watching || !config_) return std::nullopt;
  // At the receipt limit, watching ends in stopped instead of risking an unrecognisable repeated
  // receipt.
  if (usedTransactionIDs_.size() >= kReceiptLimit) {
    phase_ = Phase::stopped;
    detail_ = "交易紀錄需重新核對";
    return std::nullopt;
  }
  if (!safe(snapshot, *config_, now) || snapshot.observedAt < lastAt_) {
    phase_ = Phase::stopped;
    detail_ = "遊戲狀態待核對";
    return std::nullopt;
  }
  // The baseline advances on every safe snapshot, even when no board matches.
  lastAt_ = snapshot.observedAt;
  if (!boardCallsForPurchase(snapshot, board, settings, profile, now)) return std::nullopt;

  // Example: a shown price of 500 with a balance of 400 stops here, as does a missing quote ID or
  // price.
  if (!id(snapshot.quoteID) || !snapshot.displayedPrice || !snapshot.balance || *snapshot.displayedPrice < 1 ||
      *snapshot.displayedPrice > kMaxAmount || *snapshot.balance < *snapshot.displayedPrice) {
    phase_ = Phase::stopped;
    detail_ = "免費局價格或餘額待核對";
    return std::nullopt;
  }
  const std::int64_t price = *snapshot.displayedPrice;
  if (price > config_->maximumPrice) {
    phase_ = Phase::stopped;
    detail_ = "免費局價格超過設定";
    return std::nullopt;
  }
  // Reaching the cap is only noticed on the next matching board, and ends in completed rather than
  // stopped.
  if (config_->maximumPurchases && purchases_ >= *config_->maximumPurchases) {
    phase_ = Phase::completed;
    detail_ = "已達購買次數";
    return std::nullopt;
  }
  std::int64_t nextSpent = 0;
  // Only an overflow check; spent_ itself changes only when a receipt is accepted.
  if (__builtin_add_overflow(spent_, price, &nextSpent)) {
    phase_ = Phase::stopped;
    detail_ = "投入數值待核對";
    return std::nullopt;
  }
  JixFeaturePurchaseIntent intent{automation_text::newIntentID(),
                                  config_->account,
                                  config_->connection,
                                  config_->game,
                                  config_->version,
                                  config_->room,
                                  config_->mode,
                                  snapshot.boardID,
                                  snapshot.quoteID,
                                  config_->feature,
                                  price,
                                  now};
  // The board is marked used before journaling, so a failed journal or a refused dispatch never
  // gives the same board a second try.
  usedBoards_.insert(board->id);
  pending_ = intent;
  // Kept so takeForDispatch can check the board's age again just before release.
  pendingBoardAt_ = board->at;
  phase_ = Phase::journal;
  detail_ = "準備核對免費局價格";
  return intent;
}

void JixFeatureAutoExecutor::journaled(std::string_view intentID, bool succeeded) {
  // Answers for an older or different intent are ignored.
  if (phase_ != Phase::journal || !pending_ || pending_->id != intentID) return;
  if (succeeded) {
    phase_ = Phase::prepared;
    detail_ = "等待送出";
    return;
  }
  // A journal failure drops the intent before anything was sent.
  pending_.reset();
  pendingBoardAt_.reset();
  phase_ = Phase::stopped;
  detail_ = "紀錄未完成，未購買";
}

std::optional<JixFeaturePurchaseIntent> JixFeatureAutoExecutor::takeForDispatch(std::string_view intentID,
                                                                                const JixFeatureAutoSnapshot& snapshot,
                                                                                std::int64_t now) {
  if (phase_ != Phase::prepared || !config_ || !pending_ || pending_->id != intentID) return std::nullopt;
  const JixFeaturePurchaseIntent& intent = *pending_;
  // Requiring `now` not to be earlier than the board time keeps a clock that runs backwards from
  // making an old board look fresh.
  const bool boardStillFresh =
      pendingBoardAt_ && now >= *pendingBoardAt_ && reading_window::within(*pendingBoardAt_, now, kBoardWindowMs);
  // Release needs the same board, quote, feature and price as proposed, plus a balance that still
  // covers the price and a price cap that still allows it; an absent displayed price compares
  // unequal to the intent's price.
  const bool release = boardStillFresh && safe(snapshot, *config_, now) && snapshot.observedAt >= lastAt_ &&
                       snapshot.idle && snapshot.autoSpinKnownStopped && snapshot.boardID == intent.boardID &&
                       snapshot.quoteID == intent.quoteID && snapshot.selectedFeature == intent.feature &&
                       snapshot.displayedPrice == intent.price && snapshot.balance &&
                       *snapshot.balance >= intent.price && config_->maximumPrice >= intent.price;
  // A refusal stops before sending; the board stays used.
  if (!release) {
    phase_ = Phase::stopped;
    detail_ = "盤面或價格已變，未購買";
    return std::nullopt;
  }
  lastAt_ = snapshot.observedAt;
  phase_ = Phase::sent;
  detail_ = "等待購買確認";
  return pending_;
}

void JixFeatureAutoExecutor::accepted(const JixFeaturePurchaseReceipt& receipt) {
  // Accepting in needsReview lets a receipt that arrives after transportUncertain, or after stop
  // during sending, still be recorded, which returns the executor to accepted.
  if ((phase_ != Phase::sent && phase_ != Phase::needsReview) || !pending_) return;
  // A second receipt for the same pending intent is never recorded.
  if (transactionID_) {
    toReview("免費局結算待核對，不會重送");
    return;
  }
  // The receipt must match the pending intent, and its transaction ID must not have been seen in
  // any arming.
  if (!receipt.matches(*pending_) || usedTransactionIDs_.contains(receipt.transactionID)) {
    toReview("購買結果待核對，不會重送");
    return;
  }
  std::int64_t nextSpent = 0;
  if (__builtin_add_overflow(spent_, pending_->price, &nextSpent)) {
    toReview("購買金額待核對");
    return;
  }
  // Purchase count and spending advance only here, once per accepted receipt.
  usedTransactionIDs_.insert(receipt.transactionID);
  transactionID_ = receipt.transactionID;
  spent_ = nextSpent;
  purchases_ += 1;
  phase_ = Phase::accepted;
  detail_ = "已購買，等待免費局完整結算";
}

void JixFeatureAutoExecutor::transportUncertain(std::string_view intentID) {
  if (phase_ != Phase::sent || !pending_ || pending_->id != intentID) return;
  toReview("購買結果待核對，不會重送");
}

void JixFeatureAutoExecutor::settled(const JixFeatureSettlement& settlement) {
  if (phase_ != Phase::accepted || !pending_) return;
  const JixFeaturePurchaseIntent& intent = *pending_;
  // Payout must lie between 0 and kMaxAmount and every field must match the intent and its
  // transaction.
  if (!settlement.authoritative || !settlement.freeGameComplete || !transactionID_ ||
      *transactionID_ != settlement.transactionID || settlement.game != intent.game || settlement.room != intent.room ||
      settlement.mode != intent.mode || settlement.feature != intent.feature || settlement.price != intent.price ||
      settlement.payout < 0 || settlement.payout > kMaxAmount) {
    toReview("免費局結算待核對");
    return;
  }
  std::int64_t result = 0;
  std::int64_t nextNet = 0;
  // Example: payout 1200 on price 500 adds 700 to net_; payout 0 adds -500.
  if (__builtin_sub_overflow(settlement.payout, intent.price, &result) ||
      __builtin_add_overflow(net_, result, &nextNet)) {
    toReview("結算數值待核對");
    return;
  }
  net_ = nextNet;
  pending_.reset();
  transactionID_.reset();
  pendingBoardAt_.reset();
  // A stop asked for while waiting on settlement takes effect here; otherwise watching resumes
  // unless the purchase cap has been reached.
  if (stopRequested_) {
    phase_ = Phase::stopped;
    detail_ = "已停止";
  } else if (!config_ || !config_->maximumPurchases || purchases_ < *config_->maximumPurchases) {
    phase_ = Phase::watching;
    detail_ = "等待新的圖案條件";
  } else {
    phase_ = Phase::completed;
    detail_ = "已達購買次數";
  }
}

void JixFeatureAutoExecutor::settlementUncertain() {
  if (phase_ != Phase::accepted) return;
  toReview("免費局結算待核對，不會重送");
}

void JixFeatureAutoExecutor::stop() {
  // In review or while awaiting settlement only the flag is set; a sent purchase goes to review
  // because its outcome is unknown; any other phase drops an unsent intent.
  switch (phase_) {
    case Phase::needsReview: stopRequested_ = true; return;
    case Phase::accepted:
      stopRequested_ = true;
      detail_ = "已停止，等待免費局結算";
      return;
    case Phase::sent: toReview("已停止，購買結果待核對"); return;
    default:
      pending_.reset();
      pendingBoardAt_.reset();
      phase_ = Phase::stopped;
      detail_ = "已停止";
      return;
  }
}

void JixFeatureAutoExecutor::recoverUnresolvedJournal(bool provenUnsent) {
  // Enters review from any phase and drops the configuration; the argument only changes the detail
  // text.
  config_.reset();
  pending_.reset();
  pendingBoardAt_.reset();
  phase_ = Phase::needsReview;
  detail_ = provenUnsent ? "上一筆未送出，請確認後重新設定" : "前一筆購買待核對，不會自動重送";
}

void JixFeatureAutoExecutor::provenUnsent() {
  // Leaves review only into stopped with the configuration cleared, so a new arm is needed before
  // anything else is bought.
  if (phase_ != Phase::needsReview) return;
  config_.reset();
  pending_.reset();
  pendingBoardAt_.reset();
  stopRequested_ = true;
  phase_ = Phase::stopped;
  detail_ = "上一筆未送出，請重新設定";
}

}  // namespace jix::automation
