#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companion/jix_game_visual_snapshot.hpp"
#include "platform/jix_theme.hpp"

namespace jix::slots {

// The dashboard's colours beyond the theme: the platform's standard grey stands for "no data".
struct JixLiveAmounts {
  // Currency units with two decimals, "—" when absent.
  [[nodiscard]] static std::string amount(std::optional<double> units);
  // Cents as currency units with a "+" in front of a positive value; zero carries no sign.
  [[nodiscard]] static std::string signedCents(std::int64_t cents);
  [[nodiscard]] static std::string cents(std::int64_t cents);
};

struct JixCycleStep {
  std::string label;
  std::string icon;
  bool lit = false;
  JixColourKey colour = JixColourKey::grey;
  friend bool operator==(const JixCycleStep&, const JixCycleStep&) = default;
};

struct JixMetricTile {
  std::string title;
  std::string value;
  std::string icon;
  JixColourKey tint = JixColourKey::accent;
  JixColourKey numberColour = JixColourKey::primary;
  friend bool operator==(const JixMetricTile&, const JixMetricTile&) = default;
};

struct JixLatestRoundRow {
  std::string icon;
  std::string title;
  std::string detail;
  std::string net;
  JixColourKey netColour = JixColourKey::accent;
  friend bool operator==(const JixLatestRoundRow&, const JixLatestRoundRow&) = default;
};

// The live game dashboard of one snapshot: texts, colours and what is shown.
struct JixLiveGameVisualsState {
  static constexpr const char* kId = "game-visual-dashboard";
  static constexpr const char* kStatusId = "game-cycle-status";
  static constexpr const char* kModeId = "rsg-play-mode";
  static constexpr const char* kStepsId = "game-cycle-steps";
  static constexpr const char* kMetricsId = "game-key-metrics";
  static constexpr const char* kPendingPayoutId = "game-pending-payout";
  static constexpr const char* kReviewWarningId = "rsg-history-needs-review";
  static constexpr const char* kReviewWarning = "部分紀錄待核對；統計只顯示已核對資料。";
  static constexpr const char* kLatestId = "game-latest-round-detail";
  static constexpr const char* kLatestLabel = "查看最近一局明細";
  static constexpr const char* kCandidateId = "game-candidate-summary";
  static constexpr const char* kOpenRadarId = "game-open-radar";
  static constexpr const char* kOpenRadarLabel = "開啟選房雷達";

  JixColourKey tint = JixColourKey::accent;
  bool pulseActive = false;
  std::optional<std::string> pulseEvent;
  std::string pulseLabel;
  std::string title;
  bool showsPause = false;
  struct Mode {
    std::string title;
    std::string icon;
    JixColourKey tint = JixColourKey::accent;
    friend bool operator==(const Mode&, const Mode&) = default;
  };
  std::optional<Mode> mode;
  std::array<JixCycleStep, 4> steps;
  bool compact = false;
  std::array<JixMetricTile, 3> metrics;      // balance, stake, net
  std::optional<std::string> pendingCost;    // "本輪投入 " and the amount
  std::optional<std::string> pendingPayout;  // the payout state
  std::optional<std::string> pendingNote;
  JixColourKey pendingNoteColour = JixColourKey::secondary;
  bool showsReviewWarning = false;
  std::optional<JixLatestRoundRow> latest;
  bool showsCandidateLine = false;
  std::optional<std::string> candidate;  // "候選 #" and the room
  std::string candidateNote;

  friend bool operator==(const JixLiveGameVisualsState&, const JixLiveGameVisualsState&) = default;
};

struct JixLiveGameVisualsModel {
  [[nodiscard]] static JixLiveGameVisualsState state(const JixGameVisualSnapshot& snapshot,
                                                     const std::optional<std::string>& candidate, bool compact);
};

}  // namespace jix::slots
