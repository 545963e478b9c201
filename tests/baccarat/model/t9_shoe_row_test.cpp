/*
 * Checks that a row's index lies from 0 to 127, matching the 128-entry road cap, that an 18-digit
 * round id is accepted, and that a winner changed away from the one its cards give makes the row
 * invalid.
 */
#include "baccarat/model/t9_shoe_row.hpp"

#include <gtest/gtest.h>

#include "baccarat/model/shoe_fixtures.hpp"

namespace jix::baccarat {
namespace {

TEST(T9ShoeRow, IndexLiesWithinTheRoadCap) {
  auto row = fixtures::row(127, "1", fixtures::playerNine());
  EXPECT_TRUE(row.valid());
  row.index = 128;
  EXPECT_FALSE(row.valid());
  row.index = -1;
  EXPECT_FALSE(row.valid());
  row.index = 0;
  row.roundId = "123456789012345678";
  EXPECT_TRUE(row.valid());
  row.result.winner = "banker";
  EXPECT_FALSE(row.valid());
}

}  // namespace
}  // namespace jix::baccarat
