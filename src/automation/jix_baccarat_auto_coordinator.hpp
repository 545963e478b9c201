#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/jix_baccarat_auto_executor.hpp"
#include "automation/jix_early_settlement.hpp"
#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"
#include "platform/clock.hpp"
#include "platform/scheduler.hpp"

namespace jix::automation {

// Reads one live table and places a bet through the game. Each request is answered exactly once
// through its completion handler, on the main thread; an absent answer is the only failure.
class JixBaccaratAutomaticAdapter {
 public:
  using SnapshotDone = std::function<void(std::optional<JixBaccaratAutoSnapshot>)>;
  using BetDone = std::function<void(std::optional<JixBaccaratBetReceipt>)>;

  virtual ~JixBaccaratAutomaticAdapter() = default;

  // The table at this moment; absent when it cannot be read.
  virtual void snapshot(SnapshotDone done) = 0;
  // The game's receipt for the bet; absent when the outcome is unknown.
  virtual void bet(const JixBaccaratBetIntent& intent, BetDone done) = 0;
};

// Runs automatic baccarat betting on one live table: the executor decides, the adapter reads and
// bets, and the pending-action journal keeps the one bet in flight on disk, so that a crash or a
// lost answer can never place the same bet twice. Reserve before sending, look again, mark
// dispatching just before the adapter gets the bet, record the receipt, resolve only after a
// consistent settlement; whatever is uncertain stays journalled and in review.
//
// Single-threaded on the main loop. `arm` and `observe` suspend while the adapter works and
// resume on a later turn of the loop; the owner's other calls may run in between, and `busy_`
// refuses a second step meanwhile.
class JixBaccaratAutoCoordinator {
 public:
  using Done = std::function<void(bool)>;

  static constexpr std::string_view kGame = "T9-Baccarat";

  // Touches no file. The adapter, journal, clock and scheduler must outlive the coordinator.
  JixBaccaratAutoCoordinator(JixBaccaratAutomaticAdapter& adapter, JixPendingActionJournal& journal,
                             std::string accountReference, platform::Clock& clock, platform::Scheduler& scheduler);

  JixBaccaratAutoCoordinator(const JixBaccaratAutoCoordinator&) = delete;
  JixBaccaratAutoCoordinator& operator=(const JixBaccaratAutoCoordinator&) = delete;

  // Answers true when armed. The user's explicit consent is the only approval taken.
  void arm(const JixBaccaratAutoConfig& config, bool explicitConsent, Done done);
  // One betting step; answers true exactly when a bet was accepted in it.
  void observe(const std::optional<std::string>& signal, Done done);
  void settle(const JixBaccaratSettlement& settlement);
  void stop();
  [[nodiscard]] JixPendingActionJournal::Recovery recovery() const;
  [[nodiscard]] bool clearUnsentAfterConfirmation(bool confirmedUnsent);

  [[nodiscard]] JixBaccaratAutoExecutor executor() const { return executor_; }

  // The journal's record of a bet intent; the same intent always yields an equal record.
  [[nodiscard]] JixPendingAction journalRecord(const JixBaccaratBetIntent& intent) const;

 private:
  struct Step {
    JixBaccaratBetIntent intent;
    JixPendingAction record;
    Done done;
  };

  void finish(const Done& done, bool result);
  void afterArmSnapshot(const JixBaccaratAutoConfig& config, std::uint64_t generation, const Done& done,
                        const std::optional<JixBaccaratAutoSnapshot>& snapshot);
  void afterFirstSnapshot(const std::optional<std::string>& signal, const Done& done,
                          const std::optional<JixBaccaratAutoSnapshot>& snapshot);
  void afterSecondSnapshot(const Step& step, const std::optional<JixBaccaratAutoSnapshot>& snapshot);
  void afterBet(const Step& step, const std::optional<JixBaccaratBetReceipt>& receipt);
  void abandon(const Step& step);

  JixBaccaratAutomaticAdapter& adapter_;
  JixPendingActionJournal& journal_;
  std::string accountReference_;
  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  bool busy_ = false;
  std::uint64_t stopGeneration_ = 0;
  JixEarlySettlement<JixBaccaratSettlement> earlySettlement_;
  JixBaccaratAutoExecutor executor_;
  // Expires with the coordinator, so an adapter answer that comes later is dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace jix::automation
