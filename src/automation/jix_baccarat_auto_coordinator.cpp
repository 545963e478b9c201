/*
 * Runs one automatic baccarat bet as a chain of adapter callbacks. arm reads a table snapshot and
 * arms the executor. observe reads a snapshot, gets an intent from the executor, reserves it in
 * the journal, reads a second snapshot, marks the record dispatching, places the bet and records
 * the receipt; settle later resolves the journal. Every adapter answer resumes through
 * resumeOnMainLoop, and busy_ refuses a new arm or observe until the running chain calls finish.
 * stopGeneration_ lets a stop cancel an arm whose snapshot is still outstanding.
 */
#include "automation/jix_baccarat_auto_coordinator.hpp"

#include <utility>

#include "automation/coordinator_journal.hpp"
#include "automation/jix_automation_resume.hpp"
#include "platform/money.hpp"

namespace jix::automation {

namespace {

using Phase = JixBaccaratAutoExecutor::Phase;
using pending_action_text::decimal;

// Settlements held back before acceptance must carry a ticket id of 1 to this many bytes and a
// payout of 0 to kMaxPayout.
constexpr std::size_t kMaxTicketBytes = 128;
constexpr std::int64_t kMaxPayout = platform::money::kMaxCents;

}  // namespace

JixBaccaratAutoCoordinator::JixBaccaratAutoCoordinator(JixBaccaratAutomaticAdapter& adapter,
                                                       JixPendingActionJournal& journal, std::string accountReference,
                                                       platform::Clock& clock, platform::Scheduler& scheduler)
    : adapter_(adapter),
      journal_(journal),
      accountReference_(std::move(accountReference)),
      clock_(clock),
      scheduler_(scheduler) {}

// The scope joins table, round and side with colons, and the context hash covers the intent's id,
// account, connection, version, table, round, side, stake and creation time. The same intent
// therefore always rebuilds the same record, which settle relies on when it compares against the
// journal.
JixPendingAction JixBaccaratAutoCoordinator::journalRecord(const JixBaccaratBetIntent& intent) const {
  JixPendingAction record;
  record.id = intent.id;
  record.kind = std::string(JixPendingAction::kBaccaratBet);
  record.accountRef = accountReference_;
  record.game = std::string(kGame);
  record.scope = decimal(intent.table) + ":" + intent.round + ":" + intent.side;
  record.amount = intent.stake;
  record.createdAt = intent.createdAt;
  record.contextHash = JixPendingAction::contextDigest({intent.id, intent.account, intent.connection, intent.version,
                                                        decimal(intent.table), intent.round, intent.side,
                                                        decimal(intent.stake), decimal(intent.createdAt)});
  return record;
}

void JixBaccaratAutoCoordinator::finish(const Done& done, bool result) {
  // busy_ is cleared before done runs, so done may start the next arm or observe at once.
  busy_ = false;
  if (done) done(result);
}

JixPendingActionJournal::Recovery JixBaccaratAutoCoordinator::recovery() const {
  return journal_.recovery(accountReference_, JixPendingAction::kBaccaratBet);
}

void JixBaccaratAutoCoordinator::arm(const JixBaccaratAutoConfig& config, bool explicitConsent, Done done) {
  // Without explicit consent, or while a chain runs, arming fails at once and leaves the executor
  // untouched.
  if (busy_ || !explicitConsent) {
    if (done) done(false);
    return;
  }
  const Phase phase = executor_.phase();
  if (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed) {
    if (done) done(false);
    return;
  }
  // A leftover journal entry blocks arming; the executor is told whether recovery found it unsent.
  if (!coordinator_journal::empty(journal_)) {
    executor_.recoverUnresolvedJournal(recovery().kind == JixPendingActionJournal::Recovery::Kind::unsent);
    if (done) done(false);
    return;
  }
  busy_ = true;
  // Captured so afterArmSnapshot can compare it with stopGeneration_ once the read returns.
  const std::uint64_t generation = stopGeneration_;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixBaccaratAutoSnapshot>>(
      scheduler_, alive_, [this, config, generation, done = std::move(done)](const auto& snapshot) {
        afterArmSnapshot(config, generation, done, snapshot);
      }));
}

void JixBaccaratAutoCoordinator::afterArmSnapshot(const JixBaccaratAutoConfig& config, std::uint64_t generation,
                                                  const Done& done,
                                                  const std::optional<JixBaccaratAutoSnapshot>& snapshot) {
  // A stop while the table was read wins over the arming.
  if (!snapshot || generation != stopGeneration_ || !coordinator_journal::empty(journal_)) {
    finish(done, false);
    return;
  }
  if (!executor_.arm(config, *snapshot, clock_.nowMs(), true, false)) {
    finish(done, false);
    return;
  }
  // Settlements held from an earlier run are dropped, so none can be applied to a bet of this run.
  earlySettlement_.clear();
  finish(done, true);
}

void JixBaccaratAutoCoordinator::observe(const std::optional<std::string>& signal, Done done) {
  if (busy_ || executor_.phase() != Phase::waiting) {
    if (done) done(false);
    return;
  }
  if (!coordinator_journal::empty(journal_)) {
    // Unlike arm, observe reports the leftover entry as not proven unsent.
    executor_.recoverUnresolvedJournal(false);
    if (done) done(false);
    return;
  }
  busy_ = true;
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixBaccaratAutoSnapshot>>(
      scheduler_, alive_,
      [this, signal, done = std::move(done)](const auto& snapshot) { afterFirstSnapshot(signal, done, snapshot); }));
}

void JixBaccaratAutoCoordinator::afterFirstSnapshot(const std::optional<std::string>& signal, const Done& done,
                                                    const std::optional<JixBaccaratAutoSnapshot>& snapshot) {
  // A failed read stops the executor instead of leaving it waiting.
  if (!snapshot) {
    executor_.stop();
    finish(done, false);
    return;
  }
  const auto intent = executor_.propose(*snapshot, signal, clock_.nowMs());
  if (!intent) {
    finish(done, false);
    return;
  }
  // Step carries the intent, its record and done by value through the remaining callbacks.
  Step step{*intent, journalRecord(*intent), done};
  if (!journal_.reserve(step.record)) {
    executor_.journaled(intent->id, false);
    finish(done, false);
    return;
  }
  executor_.journaled(intent->id, true);
  // The second snapshot is taken after the reservation, so takeForDispatch judges the table as it
  // stands once the journal entry exists.
  adapter_.snapshot(resumeOnMainLoop<std::optional<JixBaccaratAutoSnapshot>>(
      scheduler_, alive_, [this, step](const auto& second) { afterSecondSnapshot(step, second); }));
}

// Stops the executor and removes the reservation; if the removal fails, the entry stays and the
// executor is put into journal recovery.
void JixBaccaratAutoCoordinator::abandon(const Step& step) {
  executor_.stop();
  if (!journal_.resolveReserved(step.record)) {
    executor_.recoverUnresolvedJournal(false);
  }
  finish(step.done, false);
}

void JixBaccaratAutoCoordinator::afterSecondSnapshot(const Step& step,
                                                     const std::optional<JixBaccaratAutoSnapshot>& snapshot) {
  // If the journal no longer holds exactly this pending record, the bet is dropped rather than
  // sent.
  if (!snapshot || !coordinator_journal::holds(journal_, step.record)) {
    abandon(step);
    return;
  }
  const auto released = executor_.takeForDispatch(step.intent.id, *snapshot, clock_.nowMs());
  if (!released) {
    abandon(step);
    return;
  }
  // The journal is marked before adapter_.bet is called, so a bet that may have left the system
  // always has a dispatching record behind it.
  if (!journal_.markDispatching(step.record)) {
    // The mark may have reached the disk before the failure: the bet counts as possibly sent.
    executor_.transportUncertain(step.intent.id);
    finish(step.done, false);
    return;
  }
  adapter_.bet(*released, resumeOnMainLoop<std::optional<JixBaccaratBetReceipt>>(
                              scheduler_, alive_, [this, step](const auto& receipt) { afterBet(step, receipt); }));
}

void JixBaccaratAutoCoordinator::afterBet(const Step& step, const std::optional<JixBaccaratBetReceipt>& receipt) {
  // Without a receipt the bet may or may not have been placed, so the executor is marked uncertain
  // instead of stopped.
  if (!receipt) {
    executor_.transportUncertain(step.intent.id);
    finish(step.done, false);
    return;
  }
  // A receipt that does not match the intent skips the journal write but still reaches the
  // executor, whose resulting phase decides the outcome.
  if (receipt->matches(step.intent) && !journal_.recordReceipt(step.record, receipt->ticketID)) {
    executor_.transportUncertain(step.intent.id);
    finish(step.done, false);
    return;
  }
  executor_.accepted(*receipt);
  const bool accepted = executor_.phase() == Phase::accepted;
  if (accepted) {
    // A settlement that arrived before the receipt is applied only once the bet is accepted; each
    // held settlement is matched by its ticket id.
    applyEarlySettlement(
        earlySettlement_, receipt->ticketID, [](const JixBaccaratSettlement& early) { return early.ticketID; },
        [this](const JixBaccaratSettlement& early) { settle(early); }, [this] { executor_.settlementUncertain(); });
  }
  finish(step.done, accepted);
}

void JixBaccaratAutoCoordinator::settle(const JixBaccaratSettlement& settlement) {
  // A settlement counts only for the executor's pending intent, and only while the journal still
  // holds that intent's record.
  const auto& pending = executor_.pending();
  if (!pending) return;
  const JixPendingAction record = journalRecord(*pending);
  if (!coordinator_journal::holds(journal_, record)) return;
  const Phase phase = executor_.phase();
  // In these phases a settlement can arrive before the receipt; it is checked and held for
  // afterBet instead of applied. Example: a payout of -1, another round or an empty ticket id is
  // discarded.
  if (phase == Phase::sent || phase == Phase::needsReview) {
    const bool usable = settlement.authoritative && settlement.table == pending->table &&
                        settlement.round == pending->round && settlement.stake == pending->stake &&
                        settlement.payout >= 0 && settlement.payout <= kMaxPayout && !settlement.ticketID.empty() &&
                        settlement.ticketID.size() <= kMaxTicketBytes;
    if (usable) earlySettlement_.offer(settlement);
    return;
  }
  if (phase != Phase::accepted) return;
  executor_.settled(settlement);
  const Phase after = executor_.phase();
  // The journal entry is resolved only when settling leaves the executor waiting or stopped; if
  // that fails, the executor enters journal recovery.
  if ((after == Phase::waiting || after == Phase::stopped) && !journal_.resolve(record)) {
    executor_.recoverUnresolvedJournal(false);
  }
}

void JixBaccaratAutoCoordinator::stop() {
  // Bumping the generation makes a pending arm's snapshot answer fail.
  stopGeneration_ += 1;
  executor_.stop();
}

// Refuses unless the user confirmed, no chain runs, and the executor is idle, stopped, completed
// or needs review.
bool JixBaccaratAutoCoordinator::clearUnsentAfterConfirmation(bool confirmedUnsent) {
  if (!confirmedUnsent || busy_) return false;
  const Phase phase = executor_.phase();
  if (phase != Phase::idle && phase != Phase::stopped && phase != Phase::completed && phase != Phase::needsReview) {
    return false;
  }
  // The recovery itself must also report unsent, so a confirmation alone cannot drop an entry that
  // may have been sent.
  if (!coordinator_journal::releaseUnsentAction(journal_, recovery())) return false;
  executor_.provenUnsent();
  earlySettlement_.clear();
  return true;
}

}  // namespace jix::automation
