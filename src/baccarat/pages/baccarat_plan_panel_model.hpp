#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"
#include "baccarat/store/jix_baccarat_budget_config.hpp"
#include "baccarat/store/jix_baccarat_budget_draft.hpp"
#include "platform/clock.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// Why the start button is disabled, in the order the checks run: the first that fails is the
// answer, so a cheap local refusal never waits on a question about the game page.
enum class BaccaratPlanStartBlock : std::uint8_t {
  noConfig,
  ladderSaveFailed,
  // A run started or a bet recorded is still being written.
  ladderSaving,
  pendingBet,
  platformUnsupported,
  notConnected,
  noLiveWallet,
  walletStale,
  walletUnsettled,
  balanceBelowMinimum,
  capitalBelowMinimum,
  capitalAboveBalance,
};

// What the start checks read, gathered so that the rule is a pure function.
struct BaccaratPlanStartInputs {
  std::optional<JixBaccaratBudgetConfig> config{};
  bool ladderSaveFailed = false;
  bool ladderSaving = false;
  bool pendingBet = false;
  bool platformSupported = false;
  bool connected = false;
  std::optional<JixBaccaratWalletSnapshot> live{};
  std::optional<std::int64_t> activeTableID{};
  std::int64_t now = 0;
};

// One stage of the ladder preview.
struct BaccaratPlanLadderTile {
  std::string title{};   // "第 1 階"
  std::string amount{};  // multiplier × unit, two decimals
  bool current = false;
  friend bool operator==(const BaccaratPlanLadderTile&, const BaccaratPlanLadderTile&) = default;
};

// The running plan's card.
struct BaccaratPlanRunningCard {
  std::string detail{};
  JixColourKey detailColour = JixColourKey::accent;
  std::optional<std::string> suggestion{};  // "建議莊 25.00"
  std::string baseline{};                   // "起始 1000.00"
  std::string change{};                     // "本次餘額變動 +0.00"
  double progress = 0;
  std::string distance{};  // "距離目標 … · 可承受虧損 …"
  friend bool operator==(const BaccaratPlanRunningCard&, const BaccaratPlanRunningCard&) = default;
};

struct BaccaratPlanNotice {
  std::string text{};
  JixColourKey colour = JixColourKey::gold;
  friend bool operator==(const BaccaratPlanNotice&, const BaccaratPlanNotice&) = default;
};

struct BaccaratPlanPanelState {
  static constexpr const char* kId = "baccarat-plan";
  static constexpr const char* kTitle = "百家計畫";
  static constexpr const char* kDetectedId = "baccarat-plan-detected-platform";
  static constexpr const char* kBalanceId = "baccarat-plan-balance";
  static constexpr const char* kStartId = "baccarat-plan-start";
  static constexpr const char* kStartReasonId = "baccarat-plan-start-reason";
  // The balance card's line while the game is connected but no balance of the open table has
  // been read: the connection stands, only the balance is missing.
  static constexpr const char* kWaitingForBalance = "已連接遊戲，等待讀取目前桌台的餘額。";
  static constexpr const char* kPauseTitle = "暫停";
  static constexpr const char* kCapitalId = "baccarat-plan-capital";
  static constexpr const char* kCapitalTitle = "本次本金（留空使用目前餘額）";
  static constexpr const char* kUseBalanceId = "baccarat-plan-use-balance";
  static constexpr const char* kUseBalanceTitle = "帶入目前餘額";
  static constexpr const char* kTargetId = "baccarat-plan-target";
  static constexpr const char* kTargetTitle = "目標淨贏（點）";
  static constexpr const char* kLossId = "baccarat-plan-loss";
  static constexpr const char* kLossTitle = "最大虧損（點）";
  static constexpr const char* kSizingId = "baccarat-plan-sizing";
  static constexpr const char* kSizingTitle = "注額方式";
  static constexpr const char* kPercentId = "baccarat-plan-percent";
  static constexpr const char* kPercentTitle = "本次本金比例 %";
  static constexpr const char* kUnitId = "baccarat-plan-unit";
  static constexpr const char* kLadderTitle = "階梯倍數（例如 1,2,3,4）";
  static constexpr const char* kLadderId = "baccarat-plan-ladder";
  static constexpr const char* kLadderRuleId = "baccarat-plan-ladder-rule";
  static constexpr const char* kLadderRuleTitle = "升降規則";
  static constexpr const char* kLadderPreviewId = "baccarat-plan-ladder-preview";
  static constexpr const char* kStrategyId = "baccarat-plan-strategy";
  static constexpr const char* kStrategyTitle = "下注策略";
  static constexpr const char* kPlatformTitle = "遊戲平台";
  static constexpr const char* kSuggestionId = "baccarat-plan-suggestion";
  static constexpr const char* kHelpTitle = "計畫說明";
  static constexpr const char* kHelpManual =
      "下注由你在遊戲內操作。階梯只在你按「記錄我的下注」後，依同桌同局結果升降；未下注保持原階。"
      "重連或重新啟動後計畫暫停，紀錄保留。";
  static constexpr const char* kHelpLimits =
      "停利止損按開始時的遊戲餘額變動計算，單注受本次本金、剩餘止損及桌限約束；轉點、儲值或同時玩別桌會影響"
      "餘額，請暫停並重新設定。配注不改變遊戲機率。";

  // Header.
  bool recognized = false;
  std::string detectedLine{};  // "T9 真人 · 自動辨識"
  std::string connection{};    // "已連接" or "等待連接"
  JixColourKey connectionColour = JixColourKey::gold;
  bool showsPlatformPicker = false;
  // Balance card.
  std::string balance{};  // amount or "—"
  std::optional<std::string> syncLine{};
  std::optional<std::string> limitsLine{};
  std::optional<std::string> walletStatus{};
  // Actions.
  std::string startTitle{};
  bool canStart = false;
  std::optional<BaccaratPlanStartBlock> startBlock{};
  // Beside a disabled start button: why it is disabled, in one short sentence.
  std::optional<std::string> startReason{};
  bool showsPause = false;
  bool showsUseBalance = false;
  // Form.
  JixBaccaratBudgetDraft draft{};
  std::string unitTitle{};  // empty for the percent style, which shows the percent field instead
  std::string ladderRuleNote{};
  std::vector<BaccaratPlanLadderTile> ladderTiles{};  // empty without a config or outside the ladder style
  std::vector<JixBaccaratPlanStrategy> strategies{};
  std::optional<BaccaratPlanRunningCard> running{};
  std::vector<BaccaratPlanNotice> notices{};
  bool showsHelp = false;
  std::string strategyNote{};
  friend bool operator==(const BaccaratPlanPanelState&, const BaccaratPlanPanelState&) = default;
};

// The betting plan card over the store: it turns the draft into a validated plan, decides whether
// a start is allowed and acts only through the store's start, stop and platform alignment. The
// draft it edits is the store's, adopted again whenever the store changes it.
class BaccaratPlanPanelModel {
 public:
  BaccaratPlanPanelModel(BaccaratStore& store, platform::Clock& clock);

  // The draft read into a plan for `platform`; none when any amount or the ladder does not read,
  // or the plan is not valid.
  [[nodiscard]] static std::optional<JixBaccaratBudgetConfig> config(const JixBaccaratBudgetDraft& draft,
                                                                     JixBaccaratPlatform platform);
  [[nodiscard]] static std::optional<BaccaratPlanStartBlock> startBlock(const BaccaratPlanStartInputs& inputs);
  [[nodiscard]] static std::string_view startReason(BaccaratPlanStartBlock block);
  // Net over target, capped to 0…1.
  [[nodiscard]] static double progress(std::int64_t netCents, std::int64_t targetCents);

  [[nodiscard]] BaccaratPlanPanelState state() const;
  [[nodiscard]] const JixBaccaratBudgetDraft& draft() const { return draft_; }
  [[nodiscard]] JixBaccaratPlatform planPlatform() const;

  // Called when the panel appears and after every store change: lines the draft up with the game
  // in view and stops a plan whose platform is no longer the plan platform.
  void observe();
  // Changes the draft and publishes it on the store; a change of platform stops the running plan.
  void edit(const std::function<void(JixBaccaratBudgetDraft&)>& change);
  // Builds the plan anew and starts it; true when the store accepted it.
  bool start();
  void pause();
  void useBalance();
  void toggleHelp() { showsHelp_ = !showsHelp_; }

 private:
  [[nodiscard]] std::optional<JixBaccaratWalletSnapshot> live() const;
  void platformMaybeChanged();
  void publishDraft();

  BaccaratStore& store_;
  platform::Clock& clock_;
  JixBaccaratBudgetDraft draft_;
  JixBaccaratBudgetDraft adopted_;
  std::optional<bool> seenRecognized_;
  std::optional<JixBaccaratPlatform> seenSourcePlatform_;
  std::optional<JixBaccaratPlatform> seenPlanPlatform_;
  bool showsHelp_ = false;
};

}  // namespace jix::baccarat
