/*
 * Checks the brand lookup: only an exact id finds a game, while another case, a trailing space, a
 * prefix, an empty, unknown or absent id finds nothing. The catalogue holds six distinct games
 * with six distinct logo assets.
 */
#include "kit/jix_game_brand.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixGameBrand, FindsEachGameByItsExactId) {
  const auto thor = JixGameBrand::find("PowerOfThor");
  const auto thor2 = JixGameBrand::find("PowerOfThor2");
  ASSERT_TRUE(thor && thor2);
  EXPECT_EQ(thor->shortTitle, "雷神 I");
  EXPECT_EQ(thor2->shortTitle, "雷神 II");
  EXPECT_EQ(thor2->tint, JixColourKey::blue);

  const auto baccarat = JixGameBrand::find("T9-Baccarat");
  ASSERT_TRUE(baccarat);
  EXPECT_EQ(baccarat->provider, "T9 真人");
  EXPECT_EQ(baccarat->tint, JixColourKey::accent);
}

TEST(JixGameBrand, KnowsNothingOfAnotherCaseAPrefixOrAnAbsentId) {
  for (const char* id : {"powerofthor", "POWEROFTHOR", "PowerOfThor ", "PowerOf", "", "DG-Baccarat"}) {
    EXPECT_FALSE(JixGameBrand::find(id)) << id;
  }
  // find takes an optional id; nullopt gives no brand.
  EXPECT_FALSE(JixGameBrand::find(std::nullopt));
}

TEST(JixGameBrand, HasSixGamesEachWithItsOwnLogo) {
  std::set<std::string_view> games;
  std::set<std::string_view> assets;
  for (const JixGameBrand& brand : JixGameBrand::all()) {
    games.insert(brand.game);
    assets.insert(brand.asset);
  }
  // Sets drop duplicates, so a size of six for each means six distinct ids and six distinct
  // assets.
  EXPECT_EQ(games.size(), 6u);
  EXPECT_EQ(assets.size(), 6u);
}

}  // namespace
}  // namespace jix
