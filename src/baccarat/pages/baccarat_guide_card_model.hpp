#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/pages/baccarat_manual_bet_model.hpp"
#include "baccarat/store/baccarat_guide_entry.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// What the status ladder of the hint reads, gathered so that the ladder is a pure function.
struct BaccaratGuideStatusInputs {
  std::optional<BaccaratGuideEntry> entry{};
  std::string conditionReason{};
  std::optional<std::int64_t> tableStatus{};
  bool connected = false;
  bool terminal = false;
  bool watching = false;
  bool actionable = false;
};

struct BaccaratGuideStep {
  std::string title{};
  bool done = false;
  friend bool operator==(const BaccaratGuideStep&, const BaccaratGuideStep&) = default;
};

// The card's two layouts: the full one of the live page and a compact one for narrow places.
enum class BaccaratGuideLayout { full, compact };

// The guide card of the live page. Both layouts read the same state; the compact one uses the
// `compact…` members where its wording differs.
struct BaccaratGuideCardState {
  static constexpr const char* kId = "baccarat-guide-card";
  static constexpr const char* kTitle = "實戰副駕";
  static constexpr const char* kStartId = "baccarat-guide-start";
  static constexpr const char* kStrategyId = "baccarat-guide-strategy";
  static constexpr const char* kStrategyTitle = "觀察打法";
  static constexpr const char* kFixedTitle = "開獎前固定方向";
  static constexpr const char* kFindTable = "找桌";
  static constexpr const char* kOpenPlan = "設定注額與止損";
  static constexpr const char* kKeptHint = "本局保留原提示，新設定從下一局套用。";
  static constexpr const char* kPausedNote = "提示已暫停，這筆原始紀錄保留供核對。";
  static constexpr const char* kFootnote = "提示方向與實際下注分開記錄；目前由你在遊戲內下注。";
  static constexpr const char* kCompactOpenPlan = "注額與止損";
  static constexpr const char* kDetailsTitle = "打法與本局明細";
  static constexpr const char* kDetailsId = "baccarat-guide-details";
  static constexpr const char* kCompactFootnote = "開獎前固定方向；實際下注由你在遊戲內操作。";

  std::string watchChip{};
  JixColourKey watchColour = JixColourKey::gold;
  std::vector<BaccaratGuideStep> steps{};
  std::string tableLine{};  // "7 桌" or "尚未進桌"
  std::string strategyTitle{};
  // Without an entry only the reason is shown.
  std::optional<std::string> reason{};
  bool hasEntry = false;
  std::string side{};  // "莊" or "閒"
  JixColourKey sideColour = JixColourKey::blue;
  std::string status{};
  std::string stakeLine{};
  std::string entryReason{};
  std::string roundLine{};
  bool showsKeptHint = false;
  bool showsPausedNote = false;
  bool showsStrategyPicker = false;
  std::vector<JixBaccaratPlanStrategy> strategies{};
  JixBaccaratPlanStrategy selectedStrategy = JixBaccaratPlanStrategy::patterns;
  std::optional<std::string> startTitle{};
  bool startEnabled = false;
  // Plan progress while a plan runs.
  std::optional<std::string> progressLeft{};
  std::string progressRight{};
  double progress = 0;
  std::string adviceDetail{};
  BaccaratManualBetControlsState manualBet{};
  // The compact layout's wording.
  std::string compactHeader{};                     // "7 桌 · 本局觀察" or "本局觀察"
  std::string compactStakeLine{};                  // "提示單注 …" while the hint applies
  std::string compactRoundLine{};                  // "局號 " + round + " · " + the hint's stored strategy name
  std::optional<std::string> compactStartTitle{};  // only without an entry
  friend bool operator==(const BaccaratGuideCardState&, const BaccaratGuideCardState&) = default;
};

struct BaccaratGuideCardModel {
  BaccaratGuideCardModel() = delete;

  [[nodiscard]] static BaccaratGuideCardState build(const BaccaratStore& store);
  // The first rule that holds gives the hint's status.
  [[nodiscard]] static std::string status(const BaccaratGuideStatusInputs& inputs);
  // "僅方向觀察" without a stake; otherwise the stake after a prefix that says whether the hint
  // still applies.
  [[nodiscard]] static std::string stakeLine(const std::optional<std::int64_t>& stakeCents, bool actionable,
                                             BaccaratGuideLayout layout = BaccaratGuideLayout::full);
  // The balance change with its sign always written: "+0.00", "-12.50".
  [[nodiscard]] static std::string netText(std::int64_t netCents);
};

}  // namespace jix::baccarat
