/*
 * Maps each game to one fixed row holding its stored id, display title, icon symbol and RSG flag,
 * and looks rows up in both directions. Lookup by game indexes the table by the enum's ordinal.
 * Lookup by id scans for an exact match and returns nothing for any other text.
 */
#include "strategy/store/jix_strategy_game.hpp"

#include <array>

namespace jix::strategy {
namespace {

struct GameRow {
  JixStrategyGame game;
  std::string_view raw;
  std::string_view title;
  std::string_view icon;
  bool rsg;
};

// Row i must describe the game whose ordinal is i, because row() indexes by ordinal and never
// reads the game field.
constexpr std::array<GameRow, 6> kGames{{
    {JixStrategyGame::baccarat, "T9-Baccarat", "T9 百家樂", "suit.spade.fill", false},
    {JixStrategyGame::thor1, "PowerOfThor", "雷神之錘", "bolt.fill", true},
    {JixStrategyGame::thor2, "PowerOfThor2", "雷神之錘 II", "bolt.fill", true},
    {JixStrategyGame::godsWar, "GodsofWarThorVSSeth", "諸神之戰：雷神VS戰神", "bolt.fill", true},
    {JixStrategyGame::seth1, "egyptian-mythology", "戰神賽特", "sun.max.fill", false},
    {JixStrategyGame::seth2, "golden-seth", "戰神賽特 2", "sun.max.fill", false},
}};

const GameRow& row(JixStrategyGame game) { return kGames[static_cast<std::size_t>(game)]; }

}  // namespace

std::optional<JixStrategyGame> strategyGame(std::string_view raw) {
  for (const auto& candidate : kGames) {
    if (candidate.raw == raw) return candidate.game;
  }
  return std::nullopt;
}

std::string_view rawValue(JixStrategyGame game) { return row(game).raw; }
std::string_view title(JixStrategyGame game) { return row(game).title; }
std::string_view icon(JixStrategyGame game) { return row(game).icon; }
bool isRsg(JixStrategyGame game) { return row(game).rsg; }

}  // namespace jix::strategy
