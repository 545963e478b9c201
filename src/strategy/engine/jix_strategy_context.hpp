#pragma once

#include <cstdint>

#include "strategy/engine/jix_strategy_game.hpp"

namespace jix::strategy {

// Stands in for the strategy context until the strategy engine lands: only the game and the time
// it was checked, which is what the session's hand-off shows.
struct JixStrategyContext {
  JixStrategyGame game = JixStrategyGame::baccarat;
  std::int64_t checkedAt = 0;

  friend bool operator==(const JixStrategyContext&, const JixStrategyContext&) = default;
};

}  // namespace jix::strategy
