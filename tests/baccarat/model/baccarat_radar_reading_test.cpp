/*
 * Checks how radar readings rank tables, choose one match per filter, and explain an empty
 * reading. Small builders make readings for a fresh table with a chosen status and match list, and
 * `ids` reduces a ranked list to its table order for comparison.
 */
#include "baccarat/model/baccarat_radar_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

BaccaratRadarReading reading(std::int64_t id, std::int64_t status, std::vector<BaccaratRoadMatch> matches) {
  // Every reading built here is fresh, not under review, on round "1", and has an observed count
  // of 0, so only the id, the status and the matches differ between readings.
  return {T9BaccaratTable{id, "1", status, std::nullopt, false, 0}, std::move(matches), true, 0};
}

// Both builders give the banker side and empty evidence, so two matches differ only in pattern and
// length.
BaccaratRoadMatch dragon(std::int64_t length) { return {BaccaratRoadFilter::dragon, length, "banker", {}}; }
BaccaratRoadMatch bankerHeavy(std::int64_t length) { return {BaccaratRoadFilter::bankerHeavy, length, "banker", {}}; }

std::vector<std::int64_t> ids(const std::vector<BaccaratRadarReading>& readings) {
  std::vector<std::int64_t> out;
  for (const auto& r : readings) {
    out.push_back(r.id());
  }
  return out;
}

// The cases show the ranking order. Status 101 goes before 106 whatever the pattern. At equal
// status a dragon goes before a heavy pattern. Then the longer length wins, then the lower id. A
// reading with no match is dropped. For example, a heavy 7 at 101 beats a dragon 9 at 106.
TEST(BaccaratRadarReading, RanksOpenTablesShapesLengthsThenLowerIds) {
  struct Case {
    std::string name;
    std::vector<BaccaratRadarReading> readings;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases{
      {"the longer dragon first", {reading(1, 101, {dragon(5)}), reading(2, 101, {dragon(7)})}, {2, 1}},
      {"equal dragons by table id", {reading(12, 101, {dragon(5)}), reading(8, 101, {dragon(5)})}, {8, 12}},
      {"an open heavy table before a dealing dragon",
       {reading(1, 106, {dragon(9)}), reading(2, 101, {bankerHeavy(7)})},
       {2, 1}},
      {"shape before heavy at equal status", {reading(1, 101, {bankerHeavy(9)}), reading(2, 101, {dragon(3)})}, {2, 1}},
      {"tables without a match are left out", {reading(1, 101, {}), reading(2, 106, {dragon(3)})}, {2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(BaccaratRadarReading::ranked(c.readings, BaccaratRoadFilter::all)), c.expected) << c.name;
  }
  // `priority` is a strict ordering: a matched reading outranks an unmatched one, but of two
  // unmatched readings neither wins, even the one with the lower id.
  EXPECT_TRUE(
      BaccaratRadarReading::priority(reading(1, 101, {dragon(3)}), reading(2, 101, {}), BaccaratRoadFilter::all));
  EXPECT_FALSE(BaccaratRadarReading::priority(reading(1, 101, {}), reading(2, 101, {}), BaccaratRoadFilter::all));
}

TEST(BaccaratRadarReading, FilterPicksItsOwnPattern) {
  const auto both = reading(1, 101, {dragon(4), bankerHeavy(8)});
  // Under `all`, the dragon of 4 is returned, not the longer heavy match of 8.
  EXPECT_EQ(both.match(BaccaratRoadFilter::all), dragon(4));
  EXPECT_EQ(both.match(BaccaratRoadFilter::bankerHeavy), bankerHeavy(8));
  // A filter with no matching entry gives an empty optional.
  EXPECT_FALSE(both.match(BaccaratRoadFilter::singleJump));
  // Under the heavy filter the dragon's length plays no part.
  EXPECT_EQ(
      ids(BaccaratRadarReading::ranked({both, reading(2, 101, {bankerHeavy(9)})}, BaccaratRoadFilter::bankerHeavy)),
      (std::vector<std::int64_t>{2, 1}));
}

// The empty reason checks review first, then staleness, then the status stage. Only an open table
// with no pattern falls through to the text that carries the observed count.
TEST(BaccaratRadarReading, EmptyReasonPutsReviewThenStalenessThenStage) {
  struct Case {
    std::string name;
    bool needsReview;
    bool fresh;
    std::int64_t status;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"review even when stale", true, false, 104, "結果待核對"},
      {"stale", false, false, 104, "資料待更新"},
      {"shuffling", false, true, 104, "洗牌中"},
      {"dealer away", false, true, 109, "荷官離桌"},
      {"open without pattern", false, true, 101, "已觀察 3 局 · 牌型待形成"},
  };
  for (const auto& c : cases) {
    // The observed count of 3 is the number that appears in the open-table text.
    BaccaratRadarReading r{T9BaccaratTable{5, "1", c.status, std::nullopt, c.needsReview, 0}, {}, c.fresh, 3};
    EXPECT_EQ(r.emptyReason(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
