#pragma once

#include <optional>
#include <string_view>

namespace jix::strategy {

// The games an observation plan can run on; the raw value is the game id.
enum class JixStrategyGame { baccarat, thor1, thor2, godsWar, seth1, seth2 };

// The game of an exact, case-sensitive game id.
[[nodiscard]] std::optional<JixStrategyGame> strategyGame(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixStrategyGame game);

}  // namespace jix::strategy
