#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/jix_early_settlement.hpp"
#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"
#include "automation/jix_slot_auto_executor.hpp"
#include "platform/clock.hpp"
#include "platform/scheduler.hpp"

namespace jix::automation {

// Reads a slot game page, sets its stake and spins. Each request is answered exactly once through
// its completion handler, on the main thread.
class JixSlotAutomaticAdapter {
 public:
  using SnapshotDone = std::function<void(std::optional<JixSlotAutoSnapshot>)>;
  using PrepareDone = std::function<void(bool)>;
  using SpinDone = std::function<void(std::optional<JixSlotSpinReceipt>)>;

  virtual ~JixSlotAutomaticAdapter() = default;

  // A fresh reading of the game page; absent when the page cannot be read now.
  virtual void snapshot(SnapshotDone done) = 0;
  // True when the game was set to `stake` for the spin opportunity `readyID` and is ready.
  virtual void prepareStake(std::int64_t stake, const std::string& readyID, PrepareDone done) = 0;
  // The game's receipt of the spin; absent when none came, so the spin may or may not have been made.
  virtual void spin(const JixSlotSpinIntent& intent, SpinDone done) = 0;
};

// Runs automatic slot spins end to end: the executor follows the plan, the adapter drives the
// game, and every spin is journalled before it is sent, so that a crash or a lost answer never
// sends the same spin twice. It also reconciles a receipt that comes after the spin was given up
// as uncertain (a late receipt) and a settlement that comes before the receipt (an early one).
//
// Single-threaded on the main loop; operations resume on a later turn after each adapter answer.
class JixSlotAutoCoordinator {
 public:
  using Done = std::function<void(bool)>;

  JixSlotAutoCoordinator(JixSlotAutomaticAdapter& adapter, JixPendingActionJournal& journal,
                         std::string accountReference, platform::Clock& clock, platform::Scheduler& scheduler);

  JixSlotAutoCoordinator(const JixSlotAutoCoordinator&) = delete;
  JixSlotAutoCoordinator& operator=(const JixSlotAutoCoordinator&) = delete;

  void arm(const JixSlotAutoConfig& config, bool explicitConsent, Done done);
  void confirmStage(bool explicitConsent, Done done);
  // At most one spin; answers true when it was sent and booked and nothing is left in doubt.
  void step(Done done);
  [[nodiscard]] bool acceptLateReceipt(const JixSlotSpinReceipt& receipt);
  void settle(const JixSlotSpinSettlement& settlement);
  void stop();
  [[nodiscard]] JixPendingActionJournal::Recovery recovery() const;
  [[nodiscard]] bool clearUnsentAfterConfirmation(bool confirmedUnsent);

  [[nodiscard]] JixSlotAutoExecutor executor() const { return executor_; }

  [[nodiscard]] JixPendingAction journalRecord(const JixSlotSpinIntent& intent) const;

 private:
  struct Step {
    std::int64_t amount = 0;
    std::uint64_t generation = 0;
    Done done;
    std::string readyID;
    std::optional<JixSlotSpinIntent> intent;
    std::optional<JixPendingAction> record;
  };
  using StepPtr = std::shared_ptr<Step>;

  void finish(const Done& done, bool result);
  void stopAndFinish(const StepPtr& step);
  // Books a receipt with the executor and answers as `step` and `acceptLateReceipt` do.
  [[nodiscard]] bool book(const JixSlotSpinReceipt& receipt);
  void afterFirstSnapshot(const StepPtr& step, const std::optional<JixSlotAutoSnapshot>& snapshot);
  void afterPrepare(const StepPtr& step, bool ready);
  void afterSecondSnapshot(const StepPtr& step, const std::optional<JixSlotAutoSnapshot>& snapshot);
  void afterThirdSnapshot(const StepPtr& step, const std::optional<JixSlotAutoSnapshot>& snapshot);
  void afterSpin(const StepPtr& step, const std::optional<JixSlotSpinReceipt>& receipt);

  JixSlotAutomaticAdapter& adapter_;
  JixPendingActionJournal& journal_;
  std::string accountReference_;
  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  bool busy_ = false;
  std::uint64_t stopGeneration_ = 0;
  JixEarlySettlement<JixSlotSpinSettlement> earlySettlement_;
  bool lateReceiptEligible_ = false;
  JixSlotAutoExecutor executor_;
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace jix::automation
