/*
 * Drives automatic slot spins one at a time, keeping the executor's phase and the pending-action
 * journal in step. A step takes a snapshot, prepares the stake, takes a second snapshot and lets
 * the executor propose. It reserves the action in the journal, takes a third snapshot, marks the
 * action dispatching, spins, records the receipt and books it. A settlement later resolves the
 * journal. Each asynchronous callback resumes through resumeOnMainLoop with alive_ and compares
 * the stopGeneration_ it captured, so a stop() in between ends the step. busy_ refuses overlapping
 * calls until finish clears it.
 */
#include "automation/jix_slot_auto_coordinator.hpp"

#include <utility>

#include "automation/coordinator_journal.hpp"
#include "automation/jix_automation_resume.hpp"

namespace jix::automation {

namespace {

using Phase = JixSlotAutoExecutor::Phase;
using Delivery = JixPendingActionJournal::DeliveryState;
using pending_action_text::decimal;

// Settlements with longer transaction ids are never offered as early settlements.
constexpr std::size_t kMaxTransactionBytes = 128;

}  // namespace

JixSlotAutoCoordinator::JixSlotAutoCoordinator(JixSlotAutomaticAdapter& adapter, JixPendingActionJournal& journal,
                                               std::string accountReference, platform::Clock& clock,
                                               platform::Scheduler& scheduler)
    : adapter_(adapter),
      journal_(journal),
      accountReference_(std::move(accountReference)),
      clock_(clock),
      scheduler_(scheduler) {}

// The context hash covers the intent fields the record lacks (account, connection, version, room,
// mode, balance), so two intents that differ in any of them give different records.
JixPendingAction JixSlotAutoCoordinator::journalRecord(const JixSlotSpinIntent& intent) const {
  JixPendingAction record;
  record.id = intent.id;
  record.kind = std::string(JixPendingAction::kSlotSpin);
  record.accountRef = accountReference_;
  record.game = intent.game;
  record.scope = intent.readyID;
  record.amount = intent.stake;
  record.createdAt = intent.createdAt;
  record.contextHash = JixPendingAction::contextDigest(
      {intent.id, intent.account, intent.connection, intent.game, intent.version, intent.room, intent.mode,
       intent.readyID, decimal(intent.stake), decimal(intent.createdAt), decimal(intent.balanceBefore)});
  record.balanceBefore = intent.balanceBefore;
  return record;
}

// busy_ is cleared before done runs, so done may start the next operation at once.
void JixSlotAutoCoordinator::finish(const Done& done, bool result) {
  busy_ = false;
  if (done) done(result);
}

void JixSlotAutoCoordinator::stopAndFinish(const StepPtr& step) {
  executor_.stop();
  finish(step->done, false);
}

// Recovery is asked for this coordinator's account and the slot-spin kind only.
JixPendingActionJournal::Recovery JixSlotAutoCoordinator::recovery() const {
  return journal_.recovery(accountReference_, JixPendingAction::kSlotSpin);
}

void JixSlotAutoCoordinator::arm(const JixSlotAutoConfig& config, bool explicitConsent, Done done) {
  const Phase phase = executor_.phase();
  // Arming needs explicit consent, no operation in flight and an executor at rest.
  if (busy_ || !explicitConsent || (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed)) {
    if (done) done(false);
    return;
  }
  if (!coordinator_journal::empty(journal_)) {
    // An unresolved journal blocks arming; the executor learns whether recovery proved the stored
    // action unsent.
    executor_.recoverUnresolvedJournal(recovery().kind == JixPendingActionJournal::Recovery::Kind::unsent);
    if (done) done(false);
    return;
  }
  busy_ = true;
  // If stop() runs before the snapshot returns, the generation differs and the arm fails.
  const std::uint64_t generation = stopGeneration_;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixSlotAutoSnapshot>>(
      scheduler_, alive_, [this, config, generation, done = std::move(done)](const auto& snapshot) {
        // The journal is checked again, because a record may have appeared while the snapshot was
        // pending.
        if (!snapshot || generation != stopGeneration_ || !coordinator_journal::empty(journal_) ||
            !executor_.arm(config, *snapshot, clock_.nowMs(), true, false)) {
          finish(done, false);
          return;
        }
        // A new run starts without held settlements or a pending late-receipt permission.
        earlySettlement_.clear();
        lateReceiptEligible_ = false;
        finish(done, true);
      }));
}

void JixSlotAutoCoordinator::confirmStage(bool explicitConsent, Done done) {
  if (busy_ || !explicitConsent || executor_.phase() != Phase::stageConfirmation ||
      !coordinator_journal::empty(journal_)) {
    if (done) done(false);
    return;
  }
  busy_ = true;
  const std::uint64_t generation = stopGeneration_;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixSlotAutoSnapshot>>(
      scheduler_, alive_, [this, generation, done = std::move(done)](const auto& snapshot) {
        if (!snapshot || generation != stopGeneration_ || !coordinator_journal::empty(journal_)) {
          finish(done, false);
          return;
        }
        // busy_ is cleared directly here because the result reported is the executor's own
        // confirmation answer.
        busy_ = false;
        const bool confirmed = executor_.confirmStage(*snapshot, clock_.nowMs(), true);
        if (done) done(confirmed);
      }));
}

void JixSlotAutoCoordinator::step(Done done) {
  const auto amount = executor_.expectedStake();
  if (busy_ || executor_.phase() != Phase::waiting || !amount) {
    if (done) done(false);
    return;
  }
  // A journal record found here is passed to recovery as not proven unsent, without asking the
  // journal.
  if (!coordinator_journal::empty(journal_)) {
    executor_.recoverUnresolvedJournal(false);
    if (done) done(false);
    return;
  }
  lateReceiptEligible_ = false;
  busy_ = true;
  // The step is shared by every callback of the chain and collects its ready id, intent and record
  // as they become known.
  auto step = std::make_shared<Step>();
  step->amount = *amount;
  step->generation = stopGeneration_;
  step->done = std::move(done);
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixSlotAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& snapshot) { afterFirstSnapshot(step, snapshot); }));
}

void JixSlotAutoCoordinator::afterFirstSnapshot(const StepPtr& step,
                                                const std::optional<JixSlotAutoSnapshot>& snapshot) {
  if (!snapshot || step->generation != stopGeneration_ ||
      !executor_.canPrepare(*snapshot, step->amount, clock_.nowMs())) {
    stopAndFinish(step);
    return;
  }
  // The ready id of the first snapshot must still hold after preparation; afterSecondSnapshot
  // compares it.
  step->readyID = snapshot->readyID;
  adapter_.prepareStake(
      step->amount, step->readyID,
      resumeOnMainLoop<bool>(scheduler_, alive_, [this, step](bool ready) { afterPrepare(step, ready); }));
}

void JixSlotAutoCoordinator::afterPrepare(const StepPtr& step, bool ready) {
  // After a stop or a phase change the executor is already at rest, so it is not stopped again.
  if (step->generation != stopGeneration_ || executor_.phase() != Phase::waiting) {
    finish(step->done, false);
    return;
  }
  if (!ready) {
    stopAndFinish(step);
    return;
  }
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixSlotAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& snapshot) { afterSecondSnapshot(step, snapshot); }));
}

void JixSlotAutoCoordinator::afterSecondSnapshot(const StepPtr& step,
                                                 const std::optional<JixSlotAutoSnapshot>& snapshot) {
  if (!snapshot || snapshot->readyID != step->readyID) {
    stopAndFinish(step);
    return;
  }
  const auto intent = executor_.propose(*snapshot, clock_.nowMs());
  // The executor is stopped only while it still waits, so a run that propose itself ended keeps
  // its own ending.
  if (!intent) {
    // A run that propose itself ended (a loss or spending limit, a refused snapshot) keeps the
    // executor's own sentence, so the user still sees why it ended.
    if (executor_.phase() == Phase::waiting) {
      executor_.stop();
    }
    finish(step->done, false);
    return;
  }
  step->intent = *intent;
  step->record = journalRecord(*intent);
  // The action is reserved before anything can be sent; a failed reservation is reported and
  // nothing is dispatched.
  if (!journal_.reserve(*step->record)) {
    executor_.journaled(intent->id, false);
    finish(step->done, false);
    return;
  }
  executor_.journaled(intent->id, true);
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixSlotAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& third) { afterThirdSnapshot(step, third); }));
}

void JixSlotAutoCoordinator::afterThirdSnapshot(const StepPtr& step,
                                                const std::optional<JixSlotAutoSnapshot>& snapshot) {
  const JixSlotSpinIntent& intent = *step->intent;
  std::optional<JixSlotSpinIntent> released;
  // Dispatch is released only for the current generation and while the journal still holds exactly
  // this record.
  if (snapshot && step->generation == stopGeneration_ && coordinator_journal::holds(journal_, *step->record)) {
    released = executor_.takeForDispatch(intent.id, *snapshot, clock_.nowMs());
  }
  if (!released) {
    executor_.stop();
    // The reservation of a spin that never left is removed; if removal fails, the executor falls
    // back to recovering the journal.
    if (!journal_.resolveReserved(*step->record)) {
      executor_.recoverUnresolvedJournal(false);
    }
    finish(step->done, false);
    return;
  }
  const auto marked = journal_.markDispatching(*step->record);
  if (!marked) {
    // A duplicate scope means this ready id was dispatched earlier. Only when the reservation is
    // also removed is the spin reported as not sent.
    if (marked.error() == JixPendingActionJournal::JournalError::duplicateScope) {
      // This ready id was dispatched before: the spin provably did not leave now.
      if (journal_.resolveReserved(*step->record)) {
        executor_.duplicateReadyIDNotSent(intent.id);
      } else {
        executor_.transportUncertain(intent.id);
      }
    } else {
      // For any other marking failure it is unknown whether the mark landed, so delivery is
      // uncertain.
      executor_.transportUncertain(intent.id);
    }
    finish(step->done, false);
    return;
  }
  adapter_.spin(*released, resumeOnMainLoop<std::optional<JixSlotSpinReceipt>>(
                               scheduler_, alive_, [this, step](const auto& receipt) { afterSpin(step, receipt); }));
}

void JixSlotAutoCoordinator::afterSpin(const StepPtr& step, const std::optional<JixSlotSpinReceipt>& receipt) {
  const JixSlotSpinIntent& intent = *step->intent;
  if (!receipt) {
    const Phase phase = executor_.phase();
    // Eligibility is taken before transportUncertain, which moves the phase, and only counts if
    // the executor ends in needsReview.
    const bool eligible = (phase == Phase::sent || phase == Phase::needsReview) && executor_.pending() &&
                          executor_.pending()->id == intent.id && coordinator_journal::holds(journal_, *step->record) &&
                          journal_.deliveryState() == Delivery::dispatching;
    executor_.transportUncertain(intent.id);
    lateReceiptEligible_ = eligible && executor_.phase() == Phase::needsReview;
    finish(step->done, false);
    return;
  }
  // Only a receipt that matches the intent gets a marker. A failed marker write makes delivery
  // uncertain instead of booking.
  if (receipt->matches(intent) && !journal_.recordReceipt(*step->record, receipt->transactionID)) {
    executor_.transportUncertain(intent.id);
    finish(step->done, false);
    return;
  }
  finish(step->done, book(*receipt));
}

bool JixSlotAutoCoordinator::book(const JixSlotSpinReceipt& receipt) {
  executor_.accepted(receipt);
  if (executor_.phase() != Phase::accepted) return false;
  // A settlement that arrived before this receipt is applied when its transaction id matches.
  // Otherwise settlementUncertain is called, and needsReview makes book return false.
  applyEarlySettlement(
      earlySettlement_, receipt.transactionID, [](const JixSlotSpinSettlement& early) { return early.transactionID; },
      [this](const JixSlotSpinSettlement& early) { settle(early); }, [this] { executor_.settlementUncertain(); });
  return executor_.phase() != Phase::needsReview;
}

void JixSlotAutoCoordinator::settle(const JixSlotSpinSettlement& settlement) {
  // Only a completed cycle settles, and only for a record the journal still holds.
  if (!settlement.cycleComplete) return;
  const auto& pending = executor_.pending();
  if (!pending) return;
  const JixPendingAction record = journalRecord(*pending);
  if (!coordinator_journal::holds(journal_, record)) return;
  const Phase phase = executor_.phase();
  // Before the receipt is booked, a settlement matching every pending field is only held for book.
  if (phase == Phase::sent || phase == Phase::needsReview) {
    const bool usable = settlement.authoritative && settlement.account == pending->account &&
                        settlement.connection == pending->connection && settlement.game == pending->game &&
                        settlement.version == pending->version && settlement.room == pending->room &&
                        settlement.mode == pending->mode && settlement.stake == pending->stake &&
                        settlement.payout >= 0 && settlement.payout <= JixSlotAutoConfig::kMaxAmount &&
                        !settlement.transactionID.empty() && settlement.transactionID.size() <= kMaxTransactionBytes;
    if (usable) earlySettlement_.offer(settlement);
    return;
  }
  if (phase != Phase::accepted) return;
  executor_.settled(settlement);
  const Phase after = executor_.phase();
  // The journal is resolved only when settling left the executor at rest. A failed resolve hands
  // the journal to recovery.
  if ((after == Phase::waiting || after == Phase::stageConfirmation || after == Phase::stopped ||
       after == Phase::completed) &&
      !journal_.resolve(record)) {
    executor_.recoverUnresolvedJournal(false);
  }
}

bool JixSlotAutoCoordinator::acceptLateReceipt(const JixSlotSpinReceipt& receipt) {
  const auto& pending = executor_.pending();
  // A receipt is taken only between operations and only for the pending intent's id.
  if (busy_ || !pending || receipt.intentID != pending->id) return false;
  if (executor_.phase() == Phase::accepted) {
    // A second receipt for a spin already booked: the game and this system disagree.
    executor_.settlementUncertain();
    return false;
  }
  if (!lateReceiptEligible_ || executor_.phase() != Phase::needsReview) return false;
  // Permission is used up by the first attempt, whether or not the receipt is then booked.
  lateReceiptEligible_ = false;
  const JixPendingAction record = journalRecord(*pending);
  if (!coordinator_journal::holds(journal_, record) || journal_.deliveryState() != Delivery::dispatching ||
      !receipt.matches(*pending)) {
    return false;
  }
  // The receipt marker is written before booking, so a failed write books nothing.
  if (!journal_.recordReceipt(record, receipt.transactionID)) return false;
  return book(receipt);
}

void JixSlotAutoCoordinator::stop() {
  // Raising the generation makes every callback still in flight end its step without acting.
  stopGeneration_ += 1;
  executor_.stop();
}

bool JixSlotAutoCoordinator::clearUnsentAfterConfirmation(bool confirmedUnsent) {
  if (!confirmedUnsent || busy_) return false;
  const Phase phase = executor_.phase();
  if (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed && phase != Phase::needsReview) {
    return false;
  }
  // The journal is released first; the executor and held settlements are reset only if that
  // succeeded.
  if (!coordinator_journal::releaseUnsentAction(journal_, recovery())) return false;
  executor_.provenUnsent();
  earlySettlement_.clear();
  return true;
}

}  // namespace jix::automation
