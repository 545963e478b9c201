#pragma once

#include <cstdint>
#include <optional>

#include "strategy/engine/jix_strategy_context.hpp"

namespace jix::baccarat {
class BaccaratStore;
}
namespace jix::slots {
class GameCompanionStore;
class RoomScoutStore;
class RsgRoundStore;
}  // namespace jix::slots

namespace jix::strategy {

// Stands in for the strategy context factory until the strategy engine lands: it reads nothing of
// the stores and hands the game and time through, so the session's hand-off can be followed.
struct JixStrategyContextFactory {
  JixStrategyContextFactory() = delete;

  [[nodiscard]] static std::optional<JixStrategyContext> make(JixStrategyGame game, std::int64_t checkedAt,
                                                              const slots::GameCompanionStore&,
                                                              const slots::RoomScoutStore&,
                                                              const baccarat::BaccaratStore&,
                                                              const slots::RsgRoundStore&) {
    return JixStrategyContext{game, checkedAt};
  }
};

}  // namespace jix::strategy
