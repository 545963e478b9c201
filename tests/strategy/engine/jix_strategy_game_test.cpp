/*
 * Checks that strategyGame accepts exactly the six listed game ids, each mapping back through
 * rawValue to the same text, with egyptian-mythology and golden-seth giving seth1 and seth2. Other
 * baccarat ids, a change of case, empty text and a trailing space are all refused.
 */
#include "strategy/engine/jix_strategy_game.hpp"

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
  for (const char* id : {"DG-Baccarat", "MT-Baccarat", "poweroftHor", "", "golden-seth "}) {
    EXPECT_FALSE(strategyGame(id)) << id;
  }
}

}  // namespace
}  // namespace jix::strategy
