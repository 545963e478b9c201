/*
 * Checks how BaccaratCardGrid::at spreads a count of cards over a row of a given width, between a
 * minimum and a maximum card width. It does so through a parameterised table whose case names
 * become the test names. It also checks rows() on a fixed four-column grid.
 */
#include "baccarat/pages/baccarat_card_grid.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace jix::baccarat {
namespace {

struct CardGridCase {
  std::string name;
  int width;
  std::size_t cards;
  int minimum;
  int maximum;
  // Only columns, cardWidth and leading are compared.
  BaccaratCardGrid expected;
};

class BaccaratCardGridTest : public testing::TestWithParam<CardGridCase> {};

TEST_P(BaccaratCardGridTest, ArrangesTheCardsInTheRow) {
  const CardGridCase& row = GetParam();
  const BaccaratCardGrid grid = BaccaratCardGrid::at(row.width, row.cards, row.minimum, row.maximum);
  EXPECT_EQ(grid.columns, row.expected.columns);
  EXPECT_EQ(grid.cardWidth, row.expected.cardWidth);
  EXPECT_EQ(grid.leading, row.expected.leading);
}

// The expected numbers fit a ten-point gap, with the leftover halved into the leading. At 1305
// points, four columns get floor((1305 - 30) / 4) = 318, and 1272 + 30 = 1302 leaves 3 points, so
// the leading is 1. A lone card at 1000 keeps its maximum 420 and is centred by (1000 - 420) / 2 =
// 290.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaccaratCardGridTest,
    testing::Values(
        // Four columns of 317 fill 1,300 points with ten points between them; three would be too wide.
        CardGridCase{"NineCardsTakeTheFewestColumnsWithinTheirMaximum", 1300, 9, 220, 420, {4, 317, 1}},
        CardGridCase{"AWideWindowAddsColumnsRatherThanOverwideCards", 1800, 9, 220, 420, {5, 352, 0}},
        CardGridCase{"ColumnsNeverFallBelowTheMinimum", 440, 9, 220, 420, {1, 420, 10}},
        CardGridCase{"ThreeCardsWidenToTheirMaximumInAWideRow", 1300, 3, 220, 420, {3, 420, 10}},
        CardGridCase{"ThreeCardsShareARowTheyCannotOverfill", 1100, 3, 220, 420, {3, 360, 0}},
        CardGridCase{"AnOddRemainderIsSplitAroundTheRow", 1305, 9, 220, 420, {4, 318, 1}},
        CardGridCase{"ALoneCardIsCentredAtItsMaximum", 1000, 1, 220, 420, {1, 420, 290}},
        CardGridCase{"ANarrowDockHoldsOneColumn", 380, 9, 220, 420, {1, 380, 0}},
        CardGridCase{"ARowNarrowerThanTheMinimumGivesItsOneCardTheRow", 180, 9, 220, 420, {1, 180, 0}},
        CardGridCase{"CompactTablesUseTheirOwnBounds", 1040, 9, 260, 500, {3, 340, 0}},
        CardGridCase{"NoCardsStillMakeOneColumn", 800, 0, 220, 420, {1, 420, 190}},
        CardGridCase{"ANegativeWidthHoldsNothing", -5, 9, 220, 420, {1, 0, 0}}),
    [](const testing::TestParamInfo<CardGridCase>& info) { return info.param.name; });

// rows() rounds up: nine cards on four columns fill two rows and start a third, and no cards fill
// no rows.
TEST(BaccaratCardGridRowsTest, CountsTheRowsTheCardsFill) {
  const BaccaratCardGrid grid{.columns = 4, .cardWidth = 300, .leading = 0};
  EXPECT_EQ(grid.rows(0), 0);
  EXPECT_EQ(grid.rows(4), 1);
  EXPECT_EQ(grid.rows(9), 3);
}

}  // namespace
}  // namespace jix::baccarat
