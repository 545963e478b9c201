#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_radar_reading.hpp"
#include "baccarat/model/baccarat_road_filter.hpp"
#include "baccarat/model/t9_shoe_forecast.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "baccarat/pages/baccarat_panel_parts.hpp"
#include "baccarat/pages/baccarat_panel_state.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// How the panel is embedded: the radar reads all three.
struct BaccaratPanelLayout {
  bool showsRadarHeading = true;
  bool compactTables = false;
  bool narrowDock = false;
  friend bool operator==(const BaccaratPanelLayout&, const BaccaratPanelLayout&) = default;
};

struct BaccaratFilterButtonState {
  BaccaratRoadFilter filter = BaccaratRoadFilter::all;
  std::string id;  // "baccarat-filter-" + raw value
  std::string title;
  bool selected = false;
  std::string accessibilityLabel;  // "篩選" + title
  std::string accessibilityValue;  // "已選擇" on the chosen filter
  friend bool operator==(const BaccaratFilterButtonState&, const BaccaratFilterButtonState&) = default;
};

// The pattern block of a radar card.
struct BaccaratPatternSummaryState {
  bool hasMatch = false;
  std::string title;
  std::string direction;
  JixColourKey directionColour = JixColourKey::accent;
  std::string reason;
  bool star = false;        // the priority table's card
  std::string emptyReason;  // without a match
  friend bool operator==(const BaccaratPatternSummaryState&, const BaccaratPatternSummaryState&) = default;
};

// The one-line note on a table's shoe model.
struct BaccaratModelNoteState {
  std::string text;
  bool forecast = false;  // a locked forecast: bold, in the accent; otherwise secondary
  friend bool operator==(const BaccaratModelNoteState&, const BaccaratModelNoteState&) = default;

  [[nodiscard]] static BaccaratModelNoteState make(const BaccaratStore& store, std::int64_t tableID);
  // The note of a locked forecast: "牌靴參考 莊 · 45.86% · EV -1.06%".
  [[nodiscard]] static BaccaratModelNoteState forecastNote(const T9ShoeForecast& forecast);
  // The note without a forecast: waiting for the shoe, verified, or how far the cards are read.
  [[nodiscard]] static BaccaratModelNoteState ledgerNote(const T9ShoeLedger* ledger);
};

struct BaccaratRadarCardState {
  static constexpr const char* kAgeLabel = "資料更新時間";

  std::int64_t tableID = 0;
  bool compact = false;
  bool priority = false;
  bool fresh = false;
  bool selected = false;
  bool active = false;
  JixColourKey tint = JixColourKey::accent;
  bool highlighted = false;
  std::string previewId;     // "baccarat-preview-" + table id
  std::string previewLabel;  // "預覽 " + title + " 桌，" + stage text
  std::string title;
  std::string stageText;
  JixColourKey dotColour = JixColourKey::grey;  // full card
  BaccaratRoadStrip road;                       // full card: the last 8 tokens
  std::string ageText;                          // full card
  BaccaratPatternSummaryState pattern;
  BaccaratModelNoteState modelNote;
  BaccaratSignalBoardState signal;
  BaccaratRoundCardsState roundCards;
  BaccaratCandidateButtonState candidate;
  friend bool operator==(const BaccaratRadarCardState&, const BaccaratRadarCardState&) = default;
};

// The priority table the radar proposes, or the note that its pattern broke.
struct BaccaratPriorityPanelState {
  static constexpr const char* kId = "baccarat-priority-table";
  static constexpr const char* kUnavailableId = "baccarat-priority-unavailable";
  static constexpr const char* kNextId = "baccarat-next-priority";
  static constexpr const char* kHeading = "優先觀察";

  enum class Kind { table, unavailable };
  Kind kind = Kind::table;
  std::int64_t tableID = 0;
  std::string tableNumber;  // the plain number + " 桌", never the table's name
  std::string matchTitle;
  std::string direction;
  JixColourKey directionColour = JixColourKey::accent;
  std::string reason;
  BaccaratSignalBoardState signal;
  BaccaratRoundCardsState roundCards;
  std::optional<std::string> stageLine;  // absent on compact tables
  std::optional<BaccaratCandidateButtonState> candidate;
  // One advancing button: "重新找桌" while the recommendation differs from the last confirmed
  // pattern, otherwise "換一個推薦桌" when a second table is ranked.
  bool showsNext = false;
  std::string nextTitle;
  bool nextEnabled = true;
  std::string unavailableTitle;
  std::string unavailableNote;
  friend bool operator==(const BaccaratPriorityPanelState&, const BaccaratPriorityPanelState&) = default;
};

struct BaccaratRadarPageState {
  static constexpr const char* kId = "baccarat-multi-table-radar";
  static constexpr const char* kHeading = "多桌雷達";
  static constexpr const char* kModelRowId = "baccarat-model-coverage-filter";
  static constexpr const char* kOnlyCompleteTitle = "只看已齊";
  static constexpr const char* kRuleId = "baccarat-filter-rule";
  static constexpr const char* kStageMenuId = "baccarat-stage-filter";
  static constexpr const char* kAllStages = "所有階段";
  static constexpr const char* kOnlyOpenItem = "只看投注中";
  static constexpr const char* kEmptyId = "baccarat-radar-empty-reason";
  static constexpr const char* kShowAllId = "baccarat-show-all-tables";
  static constexpr const char* kFootnote = "依平台可讀取的公開牌路整理，牌型符合不代表勝率優勢；和局略過。";

  BaccaratRoadFilter filter = BaccaratRoadFilter::all;
  BaccaratPanelLayout layout;
  bool showsHeading = true;
  std::string headingCount;  // "已收到 N 桌"
  bool showsModelRow = false;
  std::string modelCoverage;  // "牌靴已齊 N 桌"
  bool onlyCompleteModels = false;
  int filterColumns = 6;
  std::vector<BaccaratFilterButtonState> filters;
  std::optional<BaccaratPriorityPanelState> priority;
  std::string rule;
  std::string matchCount;  // "N 桌符合"
  bool onlyOpen = false;
  std::string stageMenuTitle;
  BaccaratCandidateStatusState candidateStatus;
  int cardMinimumWidth = 220;
  int cardMaximumWidth = 420;
  std::vector<BaccaratRadarCardState> cards;
  std::optional<std::string> emptyText;
  std::optional<std::string> showAllTitle;
  friend bool operator==(const BaccaratRadarPageState&, const BaccaratRadarPageState&) = default;
};

// The multi-table radar: which tables pass the filters, how they rank, which one is proposed and
// what each card says. Everything is read again from the store on every build; nothing is cached
// between redraws, so a table that changed stage or road shows it at the next second.
struct BaccaratRadarPageModel {
  BaccaratRadarPageModel() = delete;

  // The visible tables that pass the stage, model and road filters, in visible-table order.
  [[nodiscard]] static std::vector<BaccaratRadarReading> readings(const BaccaratStore& store,
                                                                  const BaccaratPanelState& state,
                                                                  BaccaratRoadFilter filter, std::int64_t now);
  // The readings with a pattern for the filter, best first; equal readings keep their order.
  [[nodiscard]] static std::vector<BaccaratRadarReading> ranked(const std::vector<BaccaratRadarReading>& readings,
                                                                BaccaratRoadFilter filter);
  [[nodiscard]] static std::vector<std::int64_t> ids(const std::vector<BaccaratRadarReading>& readings);

  // The page for `state`, whose priority selection the caller has already updated.
  [[nodiscard]] static BaccaratRadarPageState build(const BaccaratStore& store, const BaccaratPanelState& state,
                                                    const BaccaratPanelLayout& layout, std::int64_t now);
  // The same from the readings `readings()` gave for this state, filter and time, so that a
  // caller that needed them first does not read every table twice.
  [[nodiscard]] static BaccaratRadarPageState build(const BaccaratStore& store, const BaccaratPanelState& state,
                                                    const BaccaratPanelLayout& layout, std::int64_t now,
                                                    const std::vector<BaccaratRadarReading>& all);

  // One card of a reading under `filter`.
  [[nodiscard]] static BaccaratRadarCardState card(const BaccaratStore& store, const BaccaratRadarReading& reading,
                                                   BaccaratRoadFilter filter, bool priority, bool compact,
                                                   std::int64_t now);
  // Whether the radar's recommendation — `tableID` showing `match` under `filter` — differs from
  // the pattern the followed table showed when it was last confirmed. A stored candidate counts
  // as followed only while the store still holds it.
  [[nodiscard]] static bool recommendationChanged(const BaccaratStore& store,
                                                  const std::optional<BaccaratFollowedPattern>& followed,
                                                  std::int64_t tableID, BaccaratRoadFilter filter,
                                                  const std::optional<BaccaratRoadMatch>& match);
  // The empty list's explanation.
  [[nodiscard]] static std::string emptyText(const BaccaratStore& store, BaccaratRoadFilter filter);
};

}  // namespace jix::baccarat
