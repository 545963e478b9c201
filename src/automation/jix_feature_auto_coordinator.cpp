/*
 * Drives automatic feature purchases from new symbol boards. observe filters a board; then a chain
 * of adapter calls, each answer resumed on the main loop, reads the table, prepares the feature,
 * reads again to propose the purchase and reserve its journal entry, reads a third time to release
 * it, marks it dispatching and buys. The steps before the purchase recheck that the caller's rule
 * is unchanged, and failures before dispatch withdraw the reservation, while failures after it
 * leave the entry for review. busy_ blocks a second arm or observe while a chain runs, and settle
 * books the result and resolves the journal entry.
 */
#include "automation/jix_feature_auto_coordinator.hpp"

#include <utility>

#include "automation/coordinator_journal.hpp"
#include "automation/jix_automation_resume.hpp"
#include "automation/reading_window.hpp"
#include "platform/money.hpp"

namespace jix::automation {

namespace {

using Phase = JixFeatureAutoExecutor::Phase;
using pending_action_text::decimal;

constexpr std::int64_t kBoardWindowMs = 15'000;  // a board settled this long ago is stale
constexpr std::size_t kMaxTransactionBytes = 128;
constexpr std::int64_t kMaxPayout = platform::money::kMaxCents;

}  // namespace

JixFeatureAutoCoordinator::JixFeatureAutoCoordinator(JixFeatureAutomaticAdapter& adapter,
                                                     JixPendingActionJournal& journal, std::string accountReference,
                                                     platform::Clock& clock, platform::Scheduler& scheduler,
                                                     std::size_t maxAttemptedBoards)
    : adapter_(adapter),
      journal_(journal),
      accountReference_(std::move(accountReference)),
      clock_(clock),
      scheduler_(scheduler),
      maxAttemptedBoards_(maxAttemptedBoards) {}

// Scope joins the room (or "none"), the board id and the feature with colons; for example, no
// room, board "b7" and feature "f" give "none:b7:f". The digest is taken over every intent field,
// with price and createdAt as decimal text.
JixPendingAction JixFeatureAutoCoordinator::journalRecord(const JixFeaturePurchaseIntent& intent) const {
  JixPendingAction record;
  record.id = intent.id;
  record.kind = std::string(JixPendingAction::kFeatureBuy);
  record.accountRef = accountReference_;
  record.game = intent.game;
  record.scope = intent.room.value_or("none") + ":" + intent.boardID + ":" + intent.feature;
  record.amount = intent.price;
  record.createdAt = intent.createdAt;
  record.contextHash = JixPendingAction::contextDigest(
      {intent.id, intent.account, intent.connection, intent.game, intent.version, intent.room, intent.mode,
       intent.boardID, intent.quoteID, intent.feature, decimal(intent.price), decimal(intent.createdAt)});
  return record;
}

// Every chain of adapter answers ends here, and busy_ is cleared before the callback runs, so the
// callback may start the next step.
void JixFeatureAutoCoordinator::finish(const Done& done, bool result) {
  busy_ = false;
  if (done) done(result);
}

void JixFeatureAutoCoordinator::stopAndFinish(const StepPtr& step) {
  executor_.stop();
  finish(step->done, false);
}

// An absent callback, or an absent current rule, counts as a changed rule.
bool JixFeatureAutoCoordinator::ruleHolds(const Step& step) const {
  const auto current = step.currentRule ? step.currentRule() : std::nullopt;
  return current && *current == step.rule;
}

JixPendingActionJournal::Recovery JixFeatureAutoCoordinator::recovery() const {
  return journal_.recovery(accountReference_, JixPendingAction::kFeatureBuy);
}

// Refusals answer at once without setting busy_. An unresolved journal entry also puts the
// executor in review, noting whether recovery found it unsent.
void JixFeatureAutoCoordinator::arm(const JixFeatureAutoConfig& config, bool explicitConsent, Done done) {
  const Phase phase = executor_.phase();
  if (busy_ || !explicitConsent || (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed)) {
    if (done) done(false);
    return;
  }
  if (!coordinator_journal::empty(journal_)) {
    executor_.recoverUnresolvedJournal(recovery().kind == JixPendingActionJournal::Recovery::Kind::unsent);
    if (done) done(false);
    return;
  }
  busy_ = true;
  // The captured generation lets a stop during the snapshot make the later answer refuse to arm.
  const std::uint64_t generation = stopGeneration_;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixFeatureAutoSnapshot>>(
      scheduler_, alive_, [this, config, generation, done = std::move(done)](const auto& snapshot) {
        afterArmSnapshot(config, generation, done, snapshot);
      }));
}

void JixFeatureAutoCoordinator::afterArmSnapshot(const JixFeatureAutoConfig& config, std::uint64_t generation,
                                                 const Done& done,
                                                 const std::optional<JixFeatureAutoSnapshot>& snapshot) {
  // The journal is checked again because other calls may have run while the snapshot was pending;
  // consent was checked before, so true is passed on.
  if (!snapshot || generation != stopGeneration_ || !coordinator_journal::empty(journal_) ||
      !executor_.arm(config, *snapshot, clock_.nowMs(), true, false)) {
    finish(done, false);
    return;
  }
  configuration_ = config;
  // The board visible at arming is remembered, and boardCallsForPurchase never buys on it.
  initialBoardID_ = snapshot->boardID;
  attemptedBoards_.clear();
  earlySettlement_.clear();
  finish(done, true);
}

// Only a new, non-free-game board that was neither seen at arming nor tried before qualifies. It
// must also be valid for the profile, less than 15 s old, and of the configured game, version,
// room and mode, with an enabled rule that matches. At now 20000, a board from 6000 is 14000 ms
// old and passes, while one from 5000 is exactly 15000 and is stale.
bool JixFeatureAutoCoordinator::boardCallsForPurchase(const symbols::JixSymbolBoard& board,
                                                      const symbols::JixFeatureRuleContext& rule,
                                                      const symbols::JixSymbolProfile& profile,
                                                      std::int64_t now) const {
  if (initialBoardID_ && *initialBoardID_ == board.id) return false;
  if (attemptedBoards_.contains(board.id) || !board.isNew || board.freeGame != false) return false;
  // now >= at keeps the subtraction in range.
  if (!board.valid(profile) || now < board.at || now - board.at >= kBoardWindowMs) return false;
  if (profile.game != configuration_->game || profile.version != configuration_->version) return false;
  if (board.room != configuration_->room || board.mode != configuration_->mode) return false;
  if (!rule.settings.enabled) return false;
  const auto result = symbols::JixSymbolRules::evaluate(rule.settings, profile, board);
  return result && result->matched;
}

void JixFeatureAutoCoordinator::observe(const std::optional<symbols::JixSymbolBoard>& board,
                                        const symbols::JixFeatureRuleContext& rule,
                                        const symbols::JixSymbolProfile& profile, CurrentRule currentRule, Done done) {
  if (busy_ || executor_.phase() != Phase::watching || !configuration_ || !board) {
    if (done) done(false);
    return;
  }
  if (!coordinator_journal::empty(journal_)) {
    executor_.recoverUnresolvedJournal(false);
    if (done) done(false);
    return;
  }
  auto step = std::make_shared<Step>();
  step->board = *board;
  step->rule = rule;
  step->profile = profile;
  step->currentRule = std::move(currentRule);
  step->done = std::move(done);
  // A rule for another game, or one the caller no longer reports, stops automation, whereas a
  // board that merely does not qualify answers false and keeps watching.
  if (rule.game != configuration_->game || !ruleHolds(*step)) {
    executor_.stop();
    if (step->done) step->done(false);
    return;
  }
  if (!boardCallsForPurchase(*board, rule, profile, clock_.nowMs())) {
    if (step->done) step->done(false);
    return;
  }
  // Reaching maxAttemptedBoards stops automation, since every tried board stays in the set until
  // the next arming.
  if (attemptedBoards_.size() >= maxAttemptedBoards_) {
    executor_.stop();
    if (step->done) step->done(false);
    return;
  }
  busy_ = true;
  step->generation = stopGeneration_;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixFeatureAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& snapshot) { afterFirstSnapshot(step, snapshot); }));
}

void JixFeatureAutoCoordinator::afterFirstSnapshot(const StepPtr& step,
                                                   const std::optional<JixFeatureAutoSnapshot>& snapshot) {
  if (!snapshot) {
    stopAndFinish(step);
    return;
  }
  const std::int64_t now = clock_.nowMs();
  // A stop during the snapshot bumps the generation, so this late answer ends the step.
  if (step->generation != stopGeneration_ || executor_.phase() != Phase::watching || !ruleHolds(*step)) {
    stopAndFinish(step);
    return;
  }
  const JixFeatureAutoConfig& config = *configuration_;
  // The new reading must still show the observed board and the armed identity.
  if (snapshot->boardID != step->board.id || snapshot->account != config.account ||
      snapshot->connection != config.connection || snapshot->game != config.game ||
      snapshot->version != config.version || snapshot->room != config.room || snapshot->mode != config.mode) {
    stopAndFinish(step);
    return;
  }
  if (!snapshot->foreground || !snapshot->connected || !snapshot->adapterVerified || !snapshot->freeGameKnownInactive ||
      !snapshot->outstandingKnownEmpty) {
    stopAndFinish(step);
    return;
  }
  if (!reading_window::fresh(snapshot->observedAt, now)) {
    stopAndFinish(step);
    return;
  }
  // From here on this board is never tried again, whatever becomes of the attempt.
  attemptedBoards_.insert(step->board.id);
  // The feature is only prepared here, and the chain continues in afterPrepare.
  adapter_.prepareFeature(
      config.feature, step->board.id,
      resumeOnMainLoop<bool>(scheduler_, alive_, [this, step](bool ready) { afterPrepare(step, ready); }));
}

void JixFeatureAutoCoordinator::afterPrepare(const StepPtr& step, bool ready) {
  // Nothing has been bought or journalled yet, so a failure here only stops.
  if (step->generation != stopGeneration_ || executor_.phase() != Phase::watching || !ruleHolds(*step) || !ready) {
    stopAndFinish(step);
    return;
  }
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixFeatureAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& snapshot) { afterSecondSnapshot(step, snapshot); }));
}

void JixFeatureAutoCoordinator::afterSecondSnapshot(const StepPtr& step,
                                                    const std::optional<JixFeatureAutoSnapshot>& snapshot) {
  if (!snapshot || !ruleHolds(*step)) {
    stopAndFinish(step);
    return;
  }
  // A refused proposal answers false without stopping here, and the executor keeps whatever phase
  // propose left it in.
  const auto intent = executor_.propose(*snapshot, step->board, step->rule.settings, step->profile, clock_.nowMs());
  if (!intent) {
    finish(step->done, false);
    return;
  }
  step->intent = *intent;
  step->record = journalRecord(*intent);
  // The entry is reserved before anything is sent; the executor is told the outcome either way, so
  // a failed reservation drops the intent.
  if (!journal_.reserve(*step->record)) {
    executor_.journaled(intent->id, false);
    finish(step->done, false);
    return;
  }
  executor_.journaled(intent->id, true);
  // A third reading after the reservation lets takeForDispatch judge the table as it is now, not
  // as it was at the proposal.
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixFeatureAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& third) { afterThirdSnapshot(step, third); }));
}

// Used only before dispatch is marked. The reservation is withdrawn, and if that fails the
// executor goes to review, so the entry is not forgotten.
void JixFeatureAutoCoordinator::abandon(const StepPtr& step) {
  executor_.stop();
  if (!journal_.resolveReserved(*step->record)) {
    executor_.recoverUnresolvedJournal(false);
  }
  finish(step->done, false);
}

void JixFeatureAutoCoordinator::afterThirdSnapshot(const StepPtr& step,
                                                   const std::optional<JixFeatureAutoSnapshot>& snapshot) {
  // The reserved record must still be the one the journal holds before anything is released.
  if (!snapshot || !ruleHolds(*step) || !coordinator_journal::holds(journal_, *step->record)) {
    abandon(step);
    return;
  }
  const auto released = executor_.takeForDispatch(step->intent->id, *snapshot, clock_.nowMs());
  if (!released) {
    abandon(step);
    return;
  }
  // If marking dispatching fails, the outcome counts as uncertain and goes to review, and buy is
  // never called.
  if (!journal_.markDispatching(*step->record)) {
    executor_.transportUncertain(step->intent->id);
    finish(step->done, false);
    return;
  }
  adapter_.buy(*released, resumeOnMainLoop<std::optional<JixFeaturePurchaseReceipt>>(
                              scheduler_, alive_, [this, step](const auto& receipt) { afterBuy(step, receipt); }));
}

void JixFeatureAutoCoordinator::afterBuy(const StepPtr& step, const std::optional<JixFeaturePurchaseReceipt>& receipt) {
  const JixFeaturePurchaseIntent& intent = *step->intent;
  // Without a receipt the purchase may or may not have happened, so the executor goes to review
  // and the journal entry stays.
  if (!receipt) {
    executor_.transportUncertain(intent.id);
    finish(step->done, false);
    return;
  }
  // A matching receipt is written to the journal before the executor books it, and a failed write
  // goes to review; a receipt that does not match is passed to the executor without being
  // recorded.
  if (receipt->matches(intent) && !journal_.recordReceipt(*step->record, receipt->transactionID)) {
    executor_.transportUncertain(intent.id);
    finish(step->done, false);
    return;
  }
  executor_.accepted(*receipt);
  const bool accepted = executor_.phase() == Phase::accepted;
  // An early settlement is applied only once the receipt is booked: a matching one settles now,
  // and anything else held sends the purchase to review.
  if (accepted) {
    applyEarlySettlement(
        earlySettlement_, receipt->transactionID, [](const JixFeatureSettlement& early) { return early.transactionID; },
        [this](const JixFeatureSettlement& early) { settle(early); }, [this] { executor_.settlementUncertain(); });
  }
  finish(step->done, accepted);
}

// Ignored until the free game is complete, and unless the journal holds the pending purchase. In
// sent or needsReview a usable settlement is held for afterBuy; in accepted it is booked, and the
// journal entry is resolved once the executor has moved on, with review if resolving fails.
void JixFeatureAutoCoordinator::settle(const JixFeatureSettlement& settlement) {
  if (!settlement.freeGameComplete) return;
  const auto& pending = executor_.pending();
  if (!pending) return;
  const JixPendingAction record = journalRecord(*pending);
  if (!coordinator_journal::holds(journal_, record)) return;
  const Phase phase = executor_.phase();
  if (phase == Phase::sent || phase == Phase::needsReview) {
    const bool usable = settlement.authoritative && settlement.game == pending->game &&
                        settlement.room == pending->room && settlement.mode == pending->mode &&
                        settlement.feature == pending->feature && settlement.price == pending->price &&
                        settlement.payout >= 0 && settlement.payout <= kMaxPayout &&
                        !settlement.transactionID.empty() && settlement.transactionID.size() <= kMaxTransactionBytes;
    if (usable) earlySettlement_.offer(settlement);
    return;
  }
  if (phase != Phase::accepted) return;
  executor_.settled(settlement);
  const Phase after = executor_.phase();
  if ((after == Phase::watching || after == Phase::stopped || after == Phase::completed) && !journal_.resolve(record)) {
    executor_.recoverUnresolvedJournal(false);
  }
}

// The bumped generation makes any adapter answer still in flight end its step.
void JixFeatureAutoCoordinator::stop() {
  stopGeneration_ += 1;
  executor_.stop();
}

// Needs the user's confirmation, no running chain, and a resting or review phase; the executor
// forgets the action only if the journal release succeeds.
bool JixFeatureAutoCoordinator::clearUnsentAfterConfirmation(bool confirmedUnsent) {
  if (!confirmedUnsent || busy_) return false;
  const Phase phase = executor_.phase();
  if (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed && phase != Phase::needsReview) {
    return false;
  }
  if (!coordinator_journal::releaseUnsentAction(journal_, recovery())) return false;
  executor_.provenUnsent();
  configuration_.reset();
  earlySettlement_.clear();
  return true;
}

}  // namespace jix::automation
