#pragma once

#include <optional>
#include <string>

#include "strategy/store/jix_strategy_game.hpp"

namespace jix::strategy {

// Tells the user when the page shows another game than the one in play, or that none is detected.
struct StrategyGameContextNotice {
  enum class Form { none, context, waiting };

  static constexpr const char* kContextId = "strategy-game-context";
  static constexpr const char* kWaitingId = "strategy-game-waiting";
  static constexpr const char* kReturnId = "strategy-return-current-game";

  Form form = Form::none;
  std::optional<JixStrategyGame> returnTo;
  std::string title;   // context: "目前遊戲：…"; waiting: the whole sentence
  std::string detail;  // context: "正在查看「…」的設定。"

  [[nodiscard]] static StrategyGameContextNotice make(JixStrategyGame selectedGame,
                                                      const std::optional<std::string>& detectedGame);
};

}  // namespace jix::strategy
