#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "automation/jix_early_settlement.hpp"
#include "automation/jix_feature_auto_executor.hpp"
#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"
#include "platform/clock.hpp"
#include "platform/scheduler.hpp"
#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"

namespace jix::automation {

// Reads one slot game and buys its free-game feature. Each request is answered exactly once
// through its completion handler, on the main thread.
class JixFeatureAutomaticAdapter {
 public:
  using SnapshotDone = std::function<void(std::optional<JixFeatureAutoSnapshot>)>;
  using PrepareDone = std::function<void(bool)>;
  using BuyDone = std::function<void(std::optional<JixFeaturePurchaseReceipt>)>;

  virtual ~JixFeatureAutomaticAdapter() = default;

  // The game at this moment; absent when it cannot be read.
  virtual void snapshot(SnapshotDone done) = 0;
  // True when the game is ready to take the purchase of `feature` on board `boardID`; false gives
  // the purchase up.
  virtual void prepareFeature(const std::string& feature, const std::string& boardID, PrepareDone done) = 0;
  // The game's receipt; absent when the outcome cannot be established.
  virtual void buy(const JixFeaturePurchaseIntent& intent, BuyDone done) = 0;
};

// Runs the automatic free-game purchase for one slot game, on the same journal road as the
// baccarat coordinator: reserve, look again, mark dispatching just before the adapter buys, record
// the receipt, resolve only after a complete settlement. A purchase needs a new matching board
// under the user's current rule; each board is tried at most once, the board on screen at arming
// never, and the rule is re-read after every wait before anything is bought.
//
// Single-threaded on the main loop; steps resume on a later turn after each adapter answer.
class JixFeatureAutoCoordinator {
 public:
  using Done = std::function<void(bool)>;
  using CurrentRule = std::function<std::optional<symbols::JixFeatureRuleContext>()>;

  // Bounds the memory of tried boards; an arming that has seen this many stops instead.
  static constexpr std::size_t kMaxAttemptedBoards = 100'000;

  // `maxAttemptedBoards` is lowered only by tests, which cannot afford a hundred thousand steps.
  JixFeatureAutoCoordinator(JixFeatureAutomaticAdapter& adapter, JixPendingActionJournal& journal,
                            std::string accountReference, platform::Clock& clock, platform::Scheduler& scheduler,
                            std::size_t maxAttemptedBoards = kMaxAttemptedBoards);

  JixFeatureAutoCoordinator(const JixFeatureAutoCoordinator&) = delete;
  JixFeatureAutoCoordinator& operator=(const JixFeatureAutoCoordinator&) = delete;

  void arm(const JixFeatureAutoConfig& config, bool explicitConsent, Done done);
  // One purchase step for one settled board; answers true exactly when a purchase was accepted.
  void observe(const std::optional<symbols::JixSymbolBoard>& board, const symbols::JixFeatureRuleContext& rule,
               const symbols::JixSymbolProfile& profile, CurrentRule currentRule, Done done);
  void settle(const JixFeatureSettlement& settlement);
  void stop();
  [[nodiscard]] JixPendingActionJournal::Recovery recovery() const;
  [[nodiscard]] bool clearUnsentAfterConfirmation(bool confirmedUnsent);

  [[nodiscard]] JixFeatureAutoExecutor executor() const { return executor_; }

  [[nodiscard]] JixPendingAction journalRecord(const JixFeaturePurchaseIntent& intent) const;

 private:
  struct Step {
    symbols::JixSymbolBoard board;
    symbols::JixFeatureRuleContext rule;
    symbols::JixSymbolProfile profile;
    CurrentRule currentRule;
    Done done;
    std::uint64_t generation = 0;
    std::optional<JixFeaturePurchaseIntent> intent;
    std::optional<JixPendingAction> record;
  };
  using StepPtr = std::shared_ptr<Step>;

  void finish(const Done& done, bool result);
  void stopAndFinish(const StepPtr& step);
  [[nodiscard]] bool ruleHolds(const Step& step) const;
  [[nodiscard]] bool boardCallsForPurchase(const symbols::JixSymbolBoard& board,
                                           const symbols::JixFeatureRuleContext& rule,
                                           const symbols::JixSymbolProfile& profile, std::int64_t now) const;
  void afterArmSnapshot(const JixFeatureAutoConfig& config, std::uint64_t generation, const Done& done,
                        const std::optional<JixFeatureAutoSnapshot>& snapshot);
  void afterFirstSnapshot(const StepPtr& step, const std::optional<JixFeatureAutoSnapshot>& snapshot);
  void afterPrepare(const StepPtr& step, bool ready);
  void afterSecondSnapshot(const StepPtr& step, const std::optional<JixFeatureAutoSnapshot>& snapshot);
  void afterThirdSnapshot(const StepPtr& step, const std::optional<JixFeatureAutoSnapshot>& snapshot);
  void afterBuy(const StepPtr& step, const std::optional<JixFeaturePurchaseReceipt>& receipt);
  void abandon(const StepPtr& step);

  JixFeatureAutomaticAdapter& adapter_;
  JixPendingActionJournal& journal_;
  std::string accountReference_;
  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  std::size_t maxAttemptedBoards_;
  bool busy_ = false;
  std::uint64_t stopGeneration_ = 0;
  std::optional<JixFeatureAutoConfig> configuration_;
  std::optional<std::string> initialBoardID_;
  std::set<std::string> attemptedBoards_;
  JixEarlySettlement<JixFeatureSettlement> earlySettlement_;
  JixFeatureAutoExecutor executor_;
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace jix::automation
