#pragma once

#include <optional>
#include <string>
#include <vector>

#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_history.hpp"

namespace jix::strategy {

// The user's usual plays of one game, built from the plan history as values.
struct StrategyRecommendationCardState {
  static constexpr const char* kId = "strategy-history-recommendation";

  struct Row {
    JixStrategyKind kind = JixStrategyKind::banker;
    std::string title;
    std::string usage;
    std::optional<std::string> net;
    friend bool operator==(const Row&, const Row&) = default;
  };

  // The top play, when there is one.
  std::optional<Row> top;
  std::string topTime;  // "上次紀錄：…"
  bool baccaratNote = false;
  std::vector<Row> comparison;
  std::optional<std::string> emptyText;
  std::optional<std::string> interruptedTitle;
  std::optional<std::string> interruptedNet;
  bool saveWarning = false;
  bool retrySave = false;
  bool reviewWarning = false;

  [[nodiscard]] static StrategyRecommendationCardState make(JixStrategyGame game,
                                                            const std::vector<JixStrategySuggestion>& suggestions,
                                                            const std::optional<std::string>& mode, bool saveFailed,
                                                            bool hasReview,
                                                            const std::optional<JixStrategyUse>& interrupted,
                                                            bool canRetrySave);
  // "上段中斷 · 雷神模式 · 視窗 30 局".
  [[nodiscard]] static std::string interruptedText(const JixStrategyUse& use);
  // The local date and time of a history time, as the card shows it.
  [[nodiscard]] static std::string timeText(std::int64_t endedAtMs);
};

}  // namespace jix::strategy
