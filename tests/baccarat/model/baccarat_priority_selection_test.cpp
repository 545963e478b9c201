/*
 * A selection pairs a road filter with an optional table id; update and advance take a new filter
 * and ranking of ids and decide whether the current choice stays, moves, or resets.
 */
#include "baccarat/model/baccarat_priority_selection.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

using Ids = std::vector<std::int64_t>;
constexpr auto kDragon = BaccaratRoadFilter::dragon;
constexpr auto kAll = BaccaratRoadFilter::all;

// An id of 0 is passed over, so {0, 7, 3} picks 7; a new filter drops the old choice for the first
// id, and an empty ranking leaves none.
TEST(BaccaratPrioritySelection, UpdateKeepsTheChoiceUnderTheSameFilter) {
  BaccaratPrioritySelection selection;
  selection.update(kDragon, {0, 7, 3});
  EXPECT_EQ(selection, (BaccaratPrioritySelection{kDragon, 7}));
  selection.update(kDragon, {3});
  EXPECT_EQ(selection.tableID, 7) << "a chosen table stays even after it left the ranking";
  selection.update(kAll, {3, 7});
  EXPECT_EQ(selection, (BaccaratPrioritySelection{kAll, 3}));
  selection.update(kDragon, {});
  EXPECT_EQ(selection, (BaccaratPrioritySelection{kDragon, std::nullopt}));
}

TEST(BaccaratPrioritySelection, AdvanceWalksTheRankingAndWraps) {
  BaccaratPrioritySelection selection{kDragon, 9};
  selection.advance(kDragon, {5, 9});
  EXPECT_EQ(selection.tableID, 5) << "the last wraps to the first";
  selection.advance(kDragon, {5, 9});
  EXPECT_EQ(selection.tableID, 9);
  selection.advance(kDragon, {});
  EXPECT_EQ(selection.tableID, 9) << "an empty ranking changes nothing";
  selection.advance(kDragon, {4, 6});
  EXPECT_EQ(selection.tableID, 4) << "a choice that left the ranking restarts at the best";

  // With no choice yet, advance takes the first id other than 0; under a new filter an empty
  // ranking clears the choice, unlike the same-filter case above.
  BaccaratPrioritySelection fresh;
  fresh.advance(kDragon, {0, 5, 9});
  EXPECT_EQ(fresh, (BaccaratPrioritySelection{kDragon, 5}));
  fresh.advance(kAll, {});
  EXPECT_EQ(fresh, (BaccaratPrioritySelection{kAll, std::nullopt}));
}

}  // namespace
}  // namespace jix::baccarat
