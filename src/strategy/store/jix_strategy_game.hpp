#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace jix::strategy {

// The games an observation plan can run on; the raw value is the game id.
enum class JixStrategyGame { baccarat, thor1, thor2, godsWar, seth1, seth2 };

inline constexpr std::array<JixStrategyGame, 6> kAllStrategyGames{JixStrategyGame::baccarat, JixStrategyGame::thor1,
                                                                  JixStrategyGame::thor2,    JixStrategyGame::godsWar,
                                                                  JixStrategyGame::seth1,    JixStrategyGame::seth2};

// The game of an exact, case-sensitive game id.
[[nodiscard]] std::optional<JixStrategyGame> strategyGame(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixStrategyGame game);
[[nodiscard]] std::string_view title(JixStrategyGame game);
// The platform symbol name of the game's icon.
[[nodiscard]] std::string_view icon(JixStrategyGame game);
// The RSG provider's games, whose rounds come from the RSG round ledger; the two ATG games read
// the slot companion ledger instead.
[[nodiscard]] bool isRsg(JixStrategyGame game);

}  // namespace jix::strategy
