#pragma once

#include <optional>
#include <span>
#include <string>

#include "kit/jix_metric.hpp"
#include "slots/store/rsg_round_formats.hpp"

namespace jix::slots {

class RsgRoundStore;

// What the local 30-day report of one RSG game reads from the ledger.
struct RsgThirtyDayInputs {
  std::optional<std::string> game;
  // The game's verified rounds settled in the last 30 days; empty without a game.
  std::span<const RsgRecordedRound* const> verified;
  int incompleteCount = 0;
  bool reviewFlag = false;  // the game's history is under review
  bool saveFailed = false;
  std::optional<std::string> reviewGame;
  std::optional<std::string> activeGame;
  std::string statusText;
};

// The report card of the local 30-day report.
struct RsgThirtyDaySummaryState {
  static constexpr const char* kId = "thor-local-30day-summary";
  static constexpr const char* kTitle = "本機近30天戰報";
  static constexpr const char* kStatusId = "thor-local-30day-status";
  static constexpr const char* kNoteId = "thor-local-30day-note";
  static constexpr const char* kIncompleteId = "thor-local-30day-incomplete";
  static constexpr const char* kStorageId = "thor-local-30day-storage";
  static constexpr const char* kStorageText = "本機儲存暫時失敗，請保留程式並重試。";

  std::string status;
  JixMetric rounds;
  JixMetric stake;
  JixMetric payout;
  std::string note;
  std::optional<std::string> incomplete;  // the orange line of unresolved rounds
  bool showsStorageFailure = false;

  friend bool operator==(const RsgThirtyDaySummaryState&, const RsgThirtyDaySummaryState&) = default;
};

// The RSG game radar's layout choices and the 30-day report.
struct RsgGameRadarModel {
  RsgGameRadarModel() = delete;

  static constexpr double kCompactWidth = 600;
  static constexpr double kColumnMaxWidth = 760;

  // Below 600 points the page is compact; 600 itself is not.
  [[nodiscard]] static bool compact(double width);
  // The content column's padding on each edge.
  [[nodiscard]] static double padding(bool compact) { return compact ? 16 : 22; }

  [[nodiscard]] static RsgThirtyDayInputs inputs(const RsgRoundStore& rounds, const std::optional<std::string>& game);
  [[nodiscard]] static RsgThirtyDaySummaryState summary(const RsgThirtyDayInputs& inputs);
};

}  // namespace jix::slots
