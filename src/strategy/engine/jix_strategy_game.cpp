/*
 * Maps each JixStrategyGame to its game id and back through one table of six pairs, so both
 * directions agree. strategyGame does an exact, case-sensitive linear search on the text; rawValue
 * searches by enum and returns an empty view for a value not in the table.
 */
#include "strategy/engine/jix_strategy_game.hpp"

#include <array>
#include <utility>

namespace jix::strategy {
namespace {

constexpr std::array<std::pair<JixStrategyGame, std::string_view>, 6> kRawValues{{
    {JixStrategyGame::baccarat, "T9-Baccarat"},
    {JixStrategyGame::thor1, "PowerOfThor"},
    {JixStrategyGame::thor2, "PowerOfThor2"},
    {JixStrategyGame::godsWar, "GodsofWarThorVSSeth"},
    {JixStrategyGame::seth1, "egyptian-mythology"},
    {JixStrategyGame::seth2, "golden-seth"},
}};

}  // namespace

std::optional<JixStrategyGame> strategyGame(std::string_view raw) {
  for (const auto& [game, text] : kRawValues) {
    if (text == raw) return game;
  }
  return std::nullopt;
}

std::string_view rawValue(JixStrategyGame game) {
  for (const auto& [candidate, text] : kRawValues) {
    if (candidate == game) return text;
  }
  return {};
}

}  // namespace jix::strategy
