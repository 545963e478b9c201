/*
 * Tests the mapping between the six game id strings and JixStrategyGame values in both directions,
 * together with titles and the isRsg grouping. Ids must match exactly, including case and trailing
 * spaces.
 */
#include "strategy/store/jix_strategy_game.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

TEST(JixStrategyGame, ReadsAndWritesExactlyTheSixGameIds) {
  for (const char* id :
       {"T9-Baccarat", "PowerOfThor", "PowerOfThor2", "GodsofWarThorVSSeth", "egyptian-mythology", "golden-seth"}) {
    const auto game = strategyGame(id);
    ASSERT_TRUE(game) << id;
    EXPECT_EQ(rawValue(*game), id);
  }
  EXPECT_EQ(strategyGame("egyptian-mythology"), JixStrategyGame::seth1);
  EXPECT_EQ(strategyGame("golden-seth"), JixStrategyGame::seth2);
  // Other baccarat ids, a case change, an empty string and a trailing space are all rejected.
  for (const char* id : {"DG-Baccarat", "MT-Baccarat", "poweroftHor", "", "golden-seth "}) {
    EXPECT_FALSE(strategyGame(id)) << id;
  }
}

TEST(JixStrategyGame, NamesTheRsgGamesAndTitles) {
  EXPECT_EQ(title(JixStrategyGame::baccarat), "T9 百家樂");
  EXPECT_EQ(title(JixStrategyGame::godsWar), "諸神之戰：雷神VS戰神");
  // Across kAllStrategyGames, isRsg must be true for thor1, thor2 and godsWar and false for the
  // rest.
  for (const auto game : kAllStrategyGames) {
    const bool rsg =
        game == JixStrategyGame::thor1 || game == JixStrategyGame::thor2 || game == JixStrategyGame::godsWar;
    EXPECT_EQ(isRsg(game), rsg) << rawValue(game);
  }
}

}  // namespace
}  // namespace jix::strategy
