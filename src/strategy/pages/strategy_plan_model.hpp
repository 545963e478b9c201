#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/defaults.hpp"
#include "platform/jix_theme.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_plan_rules.hpp"
#include "strategy/store/jix_strategy_source.hpp"
#include "strategy/store/jix_strategy_store.hpp"
#include "strategy/store/slot_plan_drafts.hpp"

namespace jix::strategy {

// What the page reads of the stores beside the strategy store, as plain values.
struct StrategyPageFeeds {
  std::optional<std::string> detectedGame;
  bool baccaratConnected = false;
  std::optional<std::int64_t> activeTableID;
  bool companionConnected = false;
  std::optional<std::string> companionGame;
  std::optional<std::string> companionRoom;
  // Raw ids of the games the symbol catalogue has a profile for.
  std::set<std::string, std::less<>> symbolProfiles;

  friend bool operator==(const StrategyPageFeeds&, const StrategyPageFeeds&) = default;
};

// The window's memory of the page: the selection survives the page being rebuilt, per window.
struct StrategyWindowMemory {
  static constexpr const char* kSelectionKey = "jix.strategy.lastGame";
  std::string selectedGameRaw = "egyptian-mythology";
};

// The navigation the workspace hands to the page.
struct StrategyPageActions {
  std::function<void()> openGame;
  std::function<void(JixStrategyGame)> openRadar;
  std::function<void(JixStrategyGame)> openTailRadar;
  std::function<void(JixStrategyGame)> openHistory;
  std::function<void()> openSimulation;
};

// One of the seven texts of a slot stake draft.
enum class SlotDraftField { base, probe1, probe2, attack, flat, loss, winMultiple };

// Which of the page's blocks are present, from top to bottom; a block left out takes no space.
struct StrategyPageBlocks {
  bool header = false;
  bool gameRow = false;
  bool settingsToggle = false;
  bool bettingPanel = false;
  bool previousGameNotice = false;
  bool sectionPicker = false;
  bool historyReadWarning = false;
  bool historyReadSaveWarning = false;
  bool activePlanShortcut = false;
  // Main area: the symbol editor, or the plans with the parts below.
  bool symbolEditor = false;
  bool statusCard = false;
  bool interruptionHistory = false;
  bool recommendationGroup = false;
  bool recommendationCard = false;
  bool historyNotice = false;
  bool slotPlans = false;
  bool guardInSlotPlans = false;
  bool godsWarPicker = false;
  bool pacePicker = false;
  bool settingsPanel = false;
  bool roomPreset = false;
  bool morePlansDisclosure = false;
  bool standardPlans = false;
  bool collection = false;

  friend bool operator==(const StrategyPageBlocks&, const StrategyPageBlocks&) = default;
};

// The strategy library page's presentation state and commands. Every effect goes through the
// strategy store, the defaults (pace and slot drafts) or the navigation actions. Main thread only.
class StrategyPlanModel {
 public:
  static constexpr const char* kPaceKey = "jix.baccarat.observationPace";
  // Below this width the page is compact; below the second the symbol editor and the Gods-of-War
  // picker are.
  static constexpr double kCompactWidth = 600;
  static constexpr double kNarrowCardWidth = 700;
  // The plan-opening scroll waits for the cards that the opening unfolds to be laid out.
  static constexpr std::int64_t kOpenPlanDelayMs = 150;

  platform::Signal<> changed;

  StrategyPlanModel(JixStrategyStore& store, platform::Defaults& defaults, platform::Scheduler& scheduler,
                    StrategyWindowMemory& window, std::vector<JixStrategySource> sources, StrategyPageActions actions);
  StrategyPlanModel(const StrategyPlanModel&) = delete;
  StrategyPlanModel& operator=(const StrategyPlanModel&) = delete;

  // Lifecycle.
  void appear(const std::optional<std::string>& detectedGame, const std::optional<std::string>& profileKey,
              bool opensSymbols);
  void detectedGameChanged(const std::optional<std::string>& detectedGame);
  void profileKeyChanged(const std::optional<std::string>& profileKey);
  void opensSymbolsChanged(bool opensSymbols);

  // Fields and their setters.
  [[nodiscard]] JixStrategyStore& store() const { return store_; }
  [[nodiscard]] const std::string& selectedGameRaw() const { return window_.selectedGameRaw; }
  [[nodiscard]] JixStrategyGame selectedGame() const { return StrategyPlanRules::selectedGame(selectedGameRaw()); }
  [[nodiscard]] std::string paceRaw() const;
  [[nodiscard]] JixBaccaratPace pace() const { return StrategyPlanRules::pace(paceRaw()); }
  [[nodiscard]] bool showSymbolConditions() const { return showSymbolConditions_; }
  [[nodiscard]] bool showSettings() const { return showSettings_; }
  [[nodiscard]] int roundLimit() const { return roundLimit_; }
  [[nodiscard]] int zeroLimit() const { return zeroLimit_; }
  [[nodiscard]] double payoutMultiple() const { return payoutMultiple_; }
  [[nodiscard]] const std::string& lossText() const { return lossText_; }
  [[nodiscard]] const std::string& profitText() const { return profitText_; }
  [[nodiscard]] const std::string& spendText() const { return spendText_; }
  [[nodiscard]] bool showGuardSettings() const { return showGuardSettings_; }
  [[nodiscard]] bool morePlansExpanded() const { return morePlansExpanded_; }
  [[nodiscard]] bool guardZeroPayout() const { return guardZeroPayout_; }
  [[nodiscard]] bool guardBigWin() const { return guardBigWin_; }
  [[nodiscard]] int activationTick() const { return activationTick_; }
  [[nodiscard]] bool slotDraftSaveFailed() const { return slotDraftSaveFailed_; }
  [[nodiscard]] const std::optional<std::string>& detectedGame() const { return detectedGame_; }
  [[nodiscard]] const std::optional<std::string>& profileKey() const { return profileKey_; }
  // The card the plan-opening scroll asks for, and a counter that rises with each request.
  [[nodiscard]] const std::optional<std::string>& scrollTarget() const { return scrollTarget_; }
  [[nodiscard]] int scrollRequest() const { return scrollRequest_; }
  [[nodiscard]] const std::vector<JixStrategySource>& allSources() const { return sources_; }

  void selectGame(JixStrategyGame game);
  void setShowSymbolConditions(bool value);
  void toggleSettings();
  void setRoundLimit(int value);
  void setZeroLimit(int value);
  void setPayoutMultiple(double value);
  void setLossText(std::string text);
  void setProfitText(std::string text);
  void setSpendText(std::string text);
  void setShowGuardSettings(bool value);
  void setMorePlansExpanded(bool value);
  void setGuardZeroPayout(bool value);
  void setGuardBigWin(bool value);
  void setPace(JixBaccaratPace pace);

  // Derived values.
  [[nodiscard]] bool showsSymbolPanel() const;
  [[nodiscard]] bool usesLedgerLimits() const;
  [[nodiscard]] JixStrategySettings settings() const;
  [[nodiscard]] bool validSettings() const;
  [[nodiscard]] JixStrategySettings guardSettings() const;
  [[nodiscard]] bool validGuard() const;
  [[nodiscard]] bool runningOnSelected(JixStrategyKind kind) const;
  [[nodiscard]] bool paceApplyOffered() const;
  [[nodiscard]] std::vector<JixStrategySource> sources(JixStrategyKind kind) const;
  [[nodiscard]] SlotStakeDraft draft() const;
  [[nodiscard]] std::optional<JixStrategySettings> cardSettings(JixStrategyKind kind) const;
  // The card settings differ from the running plan of this card.
  [[nodiscard]] bool draftChanged(JixStrategyKind kind) const;
  [[nodiscard]] std::optional<std::string> place(const StrategyPageFeeds& feeds) const;
  [[nodiscard]] StrategyPageBlocks blocks(const StrategyPageFeeds& feeds, double width) const;
  [[nodiscard]] bool hasReview() const;

  // Start controls; each raises the activation counter only when the store accepts.
  bool startGuard();
  bool startCatalogue(JixStrategyKind kind);
  bool startSlotPlan(JixStrategyKind kind);
  bool applyPace();
  // The Gods-of-War picker starts its plan itself and reports an accepted start here.
  void activated();
  void editDraft(SlotDraftField field, std::string text);
  void stopPreviousGame();
  void showPlans();
  // Opens a plan from the recommendation card: unfolds the card's disclosure where needed and, a
  // moment later, asks the view to scroll to the card if the selection has not changed.
  void openPlan(JixStrategyKind kind);
  void openRoomPreset();
  void openTailRoomFilter();

  // Copies the running plan's parameters into the fields.
  void restoreGuardSettings();
  void alignDraftOwner();
  void restoreSlotDraft();

 private:
  void notify();
  // Sets a field and notifies, unless it already holds the value.
  template <typename T>
  void assign(T& field, T value);
  void selectedGameDidChange();
  bool startAndCount(JixStrategyGame game, JixStrategyKind kind, const JixStrategySettings& settings);

  JixStrategyStore& store_;
  platform::Defaults& defaults_;
  platform::Scheduler& scheduler_;
  StrategyWindowMemory& window_;
  std::vector<JixStrategySource> sources_;
  StrategyPageActions actions_;

  std::optional<std::string> detectedGame_;
  std::optional<std::string> profileKey_;
  bool showSymbolConditions_ = false;
  bool showSettings_ = false;
  int roundLimit_ = 30;
  int zeroLimit_ = 20;
  double payoutMultiple_ = 100;
  std::string lossText_;
  std::string profitText_;
  std::string spendText_;
  bool showGuardSettings_ = false;
  bool morePlansExpanded_ = false;
  bool guardZeroPayout_ = false;
  bool guardBigWin_ = false;
  std::map<JixStrategyGame, SlotStakeDraft> slotDrafts_;
  std::optional<std::string> slotDraftOwner_;
  bool slotDraftSaveFailed_ = false;
  int activationTick_ = 0;
  std::optional<std::string> scrollTarget_;
  int scrollRequest_ = 0;
  platform::TimerHandle openPlanTimer_;
};

}  // namespace jix::strategy
