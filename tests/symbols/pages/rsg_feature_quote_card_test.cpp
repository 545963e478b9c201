/*
 * Checks RsgFeatureQuoteCard::make against tables of feature options: which tiles it draws, in
 * what order, and with what labels, prices and selection. It also checks the mode label, the
 * compact sizes and amount formatting.
 */
#include "symbols/pages/rsg_feature_quote_card.hpp"

#include <gtest/gtest.h>

namespace jix::symbols {
namespace {

using Tile = RsgFeatureQuoteCard::Tile;

TEST(RsgFeatureQuoteCard, DrawsFreeThenSuperOnceEachWithTheirOwnSelection) {
  struct Row {
    const char* name;
    std::vector<JixFeatureQuoteOption> options;
    std::vector<Tile> tiles;
  };
  // Prices are in hundredths, so 12'345 shows as "123.45" and 900 as "9.00". Free comes before
  // super whatever the input order, only the first option of each kind shows, and an unknown
  // feature draws no tile.
  const Row rows[] = {
      {"super before free",
       {{"super", 900, true}, {"free", 12'345, false}},
       {{"普通", "123.45", false}, {"超級", "9.00", true}}},
      {"only super", {{"super", 5, false}}, {{"超級", "0.05", false}}},
      {"two free options", {{"free", 100, false}, {"free", 200, true}}, {{"普通", "1.00", false}}},
      {"both selected",
       {{"free", 0, true}, {"super", 999'999'999'999, true}},
       {{"普通", "0.00", true}, {"超級", "9999999999.99", true}}},
      {"an unknown feature", {{"mega", 100, true}}, {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RsgFeatureQuoteCard::make({"thor", row.options, std::nullopt, 1}, false).tiles, row.tiles) << row.name;
  }
}

TEST(RsgFeatureQuoteCard, NamesTheModeAndShrinksOnlyTitleAndPriceWhenCompact) {
  EXPECT_EQ(RsgFeatureQuoteCard::make({"thor", {}, std::nullopt, 1}, false).modeLabel, "雷神模式");
  // Only the exact id "thor" gets the first label; any other text, including a different case or
  // empty text, gets the fallback label.
  for (const char* mode : {"seth", "", "Thor"}) {
    EXPECT_EQ(RsgFeatureQuoteCard::make({mode, {}, std::nullopt, 1}, false).modeLabel, "賽特模式") << mode;
  }
  const auto compact = RsgFeatureQuoteCard::make({"thor", {}, std::nullopt, 1}, true);
  EXPECT_EQ(compact.titleSize, 16);
  EXPECT_EQ(compact.priceSize, 19);
  // A negative amount keeps its sign: -150 hundredths gives "-1.50".
  EXPECT_EQ(RsgFeatureQuoteCard::amount(-150), "-1.50");
}

}  // namespace
}  // namespace jix::symbols
