/*
 * Checks the texts a match builds from its pattern, length and side. A heavy title shows the
 * length out of 10, the double-jump reason leaves the length out, and `id` is the filter's raw
 * name.
 */
#include "baccarat/model/baccarat_road_match.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratRoadMatch, TextsNameThePatternLengthAndSide) {
  const BaccaratRoadMatch jump{BaccaratRoadFilter::singleJump, 6, "player", {}};
  EXPECT_EQ(jump.reason(), "最近 6 局交替，延續單跳看閒。");
  EXPECT_EQ(jump.direction(), "下一局觀察：閒");
  EXPECT_EQ(jump.title(), "單跳 6 局");

  const BaccaratRoadMatch dragon{BaccaratRoadFilter::dragon, 5, "banker", {}};
  EXPECT_EQ(dragon.title(), "長龍 5 局");
  EXPECT_EQ(dragon.reason(), "最近連續 5 局莊，跟勢觀察。");
  EXPECT_EQ(dragon.sideTitle(), "莊");

  const BaccaratRoadMatch heavy{BaccaratRoadFilter::bankerHeavy, 7, "banker", {}};
  EXPECT_EQ(heavy.title(), "莊多 7/10");
  EXPECT_EQ(heavy.reason(), "近 10 局有 7 局莊，觀察同方。");

  const BaccaratRoadMatch pairs{BaccaratRoadFilter::doubleJump, 4, "banker", {}};
  EXPECT_EQ(pairs.reason(), "莊閒每兩局交替，下一格看莊。");
  EXPECT_EQ(pairs.id(), "doubleJump");
}

}  // namespace
}  // namespace jix::baccarat
