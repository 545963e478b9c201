/*
 * Checks that a summary skips any round whose cards break the drawing rules, here a player holding
 * 1 on two cards, and counts rounds, winners and cards by rank for the rest.
 */
#include "baccarat/model/baccarat_observation_summary.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratObservationSummary, CountsValidResultsAndTheirRanks) {
  EXPECT_EQ(BaccaratObservationSummary::make({}), BaccaratObservationSummary{});

  const T9BaccaratResult bankerWins{{"C1", "D13", "H10"}, {"S12", "C7"}, 1, 7, "banker"};
  const T9BaccaratResult invalid{{"C1", "D13"}, {"S12", "C7"}, 1, 7, "banker"};
  const auto summary = BaccaratObservationSummary::make({bankerWins, invalid});
  EXPECT_EQ(summary.rounds, 1);
  EXPECT_EQ(summary.banker, 1);
  EXPECT_EQ(summary.player, 0);
  EXPECT_EQ(summary.cards(), 5);
  // Rank r lands at index r − 1: ace 0, king 12, ten 9, queen 11, seven 6.
  for (const int index : {0, 12, 9, 11, 6}) {
    EXPECT_EQ(summary.rankCounts[static_cast<std::size_t>(index)], 1) << index;
  }
}

}  // namespace
}  // namespace jix::baccarat
