#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radar/pages/cloud_radar_page_inputs.hpp"
#include "radar/pages/cloud_radar_progress_model.hpp"
#include "radar/pages/cloud_radar_status_model.hpp"
#include "radar/pages/jix_room_explanation.hpp"

namespace jix::radar {

// The connection strip: whether the website and a game are open, the machine the reader sees, and
// the button that opens or returns to the game.
struct CloudRadarStripState {
  static constexpr std::string_view kId = "radar-connection-strip";

  struct Line {
    std::string text;
    RadarTone tone = RadarTone::secondary;
    std::string id;  // empty for none
    friend bool operator==(const Line&, const Line&) = default;
  };

  RadarTone dot = RadarTone::secondary;
  std::optional<std::string> logoGame;  // a game the brand table knows
  std::string title;
  std::optional<Line> second;
  std::string buttonTitle;
  std::string buttonAccessibilityLabel;
  int margin = 14;
  friend bool operator==(const CloudRadarStripState&, const CloudRadarStripState&) = default;
};

// The card of the machine being played, with its own cloud figures.
struct CloudRadarCurrentRoomState {
  static constexpr std::string_view kId = "cloud-current-room-card";
  static constexpr std::string_view kRefreshId = "cloud-current-room-refresh";
  static constexpr std::string_view kRefreshLabel = "更新目前機台資料";

  struct Figures {
    std::string month;  // "97.35%" or "—"
    std::string today;
    CloudRadarRecencyBadgeState recency;
    bool stale = false;
    std::optional<std::string> captured;  // "雲端採集時間 …；遊戲目前數值可能不同。"
    friend bool operator==(const Figures&, const Figures&) = default;
  };

  std::string number;
  std::string header;  // "目前機台 #42"
  bool compact = false;
  bool refreshEnabled = true;
  std::optional<Figures> figures;
  bool loading = false;  // "正在查詢目前機台…"
  std::optional<std::string> notice;
  friend bool operator==(const CloudRadarCurrentRoomState&, const CloudRadarCurrentRoomState&) = default;
};

// The status of a machine switch under way or ended.
struct CloudRadarSwitchPanelState {
  static constexpr std::string_view kId = "cloud-room-switch-status";
  static constexpr std::string_view kCheckGameId = "cloud-switch-check-game";

  bool busy = false;
  std::string symbol;  // when not busy
  RadarTone symbolTone = RadarTone::gold;
  std::string headline;
  std::string detail;
  bool showsCheckGame = false;
  friend bool operator==(const CloudRadarSwitchPanelState&, const CloudRadarSwitchPanelState&) = default;
};

struct CloudRadarHeadingState {
  static constexpr std::string_view kId = "cloud-radar-heading";
  static constexpr std::string_view kKicker = "ROOM RADAR";

  std::string title;
  std::string subtitle;
  int titleSize = 31;
  int emblemSize = 66;
  friend bool operator==(const CloudRadarHeadingState&, const CloudRadarHeadingState&) = default;
};

struct CloudRadarGameChoiceState {
  std::string game;
  std::string id;  // "cloud-game-" + game
  std::string accessibilityLabel;
  std::string accessibilityValue;
  bool selected = false;
  bool detected = false;
  friend bool operator==(const CloudRadarGameChoiceState&, const CloudRadarGameChoiceState&) = default;
};

struct CloudRadarSummaryState {
  static constexpr std::string_view kId = "cloud-radar-summary";
  static constexpr std::string_view kMatchId = "cloud-match-summary";
  static constexpr std::string_view kSource = "資料來源：Pux／ATG";

  bool compact = false;
  CloudRadarStatusBannerState banner;
  CloudRadarReadProgressState progress;
  bool hasPage = false;
  std::optional<std::string> matched;  // "%lld" of the page's matched count
  std::int64_t matchedCount = 0;       // the same count, for the count from the figure shown before
  std::string matchRest;               // "房符合 · 共 N 房"
  std::optional<CloudRadarRecencyBadgeState> overview;
  std::optional<std::string> collectedRange;  // "各房間採集時間 a ～ b"
  friend bool operator==(const CloudRadarSummaryState&, const CloudRadarSummaryState&) = default;
};

// A room's return rate counts from the figure shown before to the new one, easing out over a
// quarter of a second.
struct CloudRadarCountingNumber {
  static constexpr double kSeconds = 0.25;

  // The value shown `elapsedSeconds` after the change from `from` to `to`: `from` at the start,
  // `to` from the end on, and in between the platform's ease-out curve (cubic Bézier 0, 0, 0.58, 1),
  // which moves fast first and settles gently.
  [[nodiscard]] static double at(double from, double to, double elapsedSeconds);
};

struct CloudRadarRoomCardState {
  struct SwitchMark {
    std::string text;
    std::string symbol;
    friend bool operator==(const SwitchMark&, const SwitchMark&) = default;
  };

  std::string number;
  std::string id;  // "cloud-room-" + number
  bool highlighted = false;
  bool chooseEnabled = false;
  JixColourKey chooseTint = JixColourKey::accent;
  CloudRadarRecencyBadgeState recency;
  std::optional<double> percent;  // of the selected period, for the gauge
  std::string returnText;         // "97.35%" or "—"
  std::string returnCaption;      // "近30天返還率" or "今日返還率"
  std::string betText;            // "512.50"
  std::string otherTitle;
  std::string otherText;  // "%.2f%%" or "尚無資料"
  bool otherMissing = false;
  JixRoomExplanation explanation;
  std::string dataTime;  // "資料時間 …"
  std::optional<SwitchMark> switchMark;
  friend bool operator==(const CloudRadarRoomCardState&, const CloudRadarRoomCardState&) = default;
};

struct CloudRadarPagerState {
  std::string text;  // "1 / 2"
  bool previousEnabled = false;
  bool nextEnabled = false;
  friend bool operator==(const CloudRadarPagerState&, const CloudRadarPagerState&) = default;
};

struct CloudRadarFiltersState {
  static constexpr std::string_view kToggleId = "cloud-filter-toggle";
  static constexpr std::string_view kClearId = "cloud-filter-clear";
  static constexpr std::string_view kSortId = "cloud-sort";

  std::string period;
  std::string sort;
  std::string minimum;
  std::string maximum;
  std::string volume;
  int activeCount = 0;
  std::string toggleTitle;  // compact only
  bool expanded = false;
  bool showsClear = false;  // in the compact panel
  friend bool operator==(const CloudRadarFiltersState&, const CloudRadarFiltersState&) = default;
};

struct CloudRadarRoomsState {
  static constexpr std::string_view kPendingId = "cloud-filter-pending";
  static constexpr std::string_view kHistoricalNoteId = "cloud-historical-data-note";
  static constexpr std::string_view kHistoricalNote = "顯示過去的房間資料；排序不代表下一局勝率。";
  static constexpr std::string_view kEmptyText = "目前沒有符合條件的房間。";
  static constexpr std::string_view kReturnNote = "返還率是過去派彩 ÷ 投注，不代表下一局勝率。";

  struct Pending {
    bool spinner = true;
    std::string text;
    friend bool operator==(const Pending&, const Pending&) = default;
  };

  CloudRadarFreshSortButtonState freshSort;
  CloudRadarFiltersState filters;
  std::optional<Pending> pending;  // replaces everything below the filters
  bool showsEmpty = false;
  std::vector<CloudRadarRoomCardState> cards;
  std::optional<CloudRadarPagerState> pager;
  friend bool operator==(const CloudRadarRoomsState&, const CloudRadarRoomsState&) = default;
};

// The whole cloud radar page, section by section in page order; a section that is not shown is
// empty.
struct CloudRadarPageState {
  static constexpr std::string_view kId = "jix-cloud-radar";
  static constexpr std::string_view kBackId = "cloud-back-current-radar";
  static constexpr std::string_view kBackTitle = "回目前遊戲的雷達";
  static constexpr double kCompactBelow = 600;

  bool compact = false;
  int spacing = 18;
  int margin = 22;
  int gridColumnMinimum = 260;
  CloudRadarStripState strip;
  std::optional<CloudRadarCurrentRoomState> currentRoom;
  bool showsBack = false;
  CloudRadarHeadingState heading;
  int quickStartStep = 1;
  std::vector<CloudRadarGameChoiceState> games;
  CloudRadarSummaryState summary;
  std::optional<CloudRadarSwitchPanelState> switchPanel;
  std::optional<CloudRadarRoomsState> rooms;
  friend bool operator==(const CloudRadarPageState&, const CloudRadarPageState&) = default;
};

struct CloudRadarPageModel {
  CloudRadarPageModel() = delete;

  // The games the picker offers, in order, with their accessibility labels.
  struct Game {
    std::string_view id;
    std::string_view label;
  };
  static constexpr Game kGames[] = {{"egyptian-mythology", "戰神賽特一代"}, {"golden-seth", "戰神賽特二代"}};
  struct Choice {
    std::string_view value;
    std::string_view label;
  };
  static constexpr Choice kPeriods[] = {{"rolling30", "近30天"}, {"today", "今日"}};
  static constexpr Choice kSorts[] = {
      {"fresh", "最新更新優先"}, {"low", "返還率低到高"}, {"high", "返還率高到低"}, {"volume", "投注量高到低"}};

  static constexpr double kGridSpacing = 12;
  static constexpr double kGridColumnMaximum = 420;

  // The room grid's columns are at least `columnMinimum` wide, 12 apart and at most 420 wide.
  // While two or more fit they share the width evenly and stay below the cap (nothing is
  // answered); a single column is given the width answered here and centred.
  [[nodiscard]] static std::optional<int> singleColumnWidth(double contentWidth, int columnMinimum);
  // Whether a page `width` points wide takes the narrow layout.
  [[nodiscard]] static bool compact(double width) { return width < CloudRadarPageState::kCompactBelow; }
  [[nodiscard]] static CloudRadarPageState state(const CloudRadarPageInputs& inputs,
                                                 const CloudRadarPresentation& presentation, bool compact);

  // The room judged against the store's filter for the selected period.
  [[nodiscard]] static JixRoomExplanation explanation(const CloudRadarStoreReading& store, const CloudRadarRoom& room);
  // How many of the three filter texts are not empty (a text of blanks counts).
  [[nodiscard]] static int activeFilterCount(const CloudRadarStoreReading& store);
  // "%.2f%%" of a rate, or "—".
  [[nodiscard]] static std::string rateText(std::optional<double> percent);

  [[nodiscard]] static CloudRadarStripState strip(const CloudRadarPageInputs& inputs, bool compact);
  [[nodiscard]] static CloudRadarSummaryState summary(const CloudRadarStoreReading& store, bool compact);
  [[nodiscard]] static CloudRadarRoomCardState roomCard(const CloudRadarPageInputs& inputs, const CloudRadarRoom& room);
};

}  // namespace jix::radar
