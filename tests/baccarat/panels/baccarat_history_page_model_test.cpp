/*
 * Tests for the baccarat history page model, which turns the store's records into page text and
 * paging figures. The count line, the next limit and the observation time are checked as plain
 * functions. `build` is checked over a fixture store, once with 101 recorded rounds and once with
 * none. On the full store, a limit below the record count hides the oldest records and offers them
 * through a more button. A limit at or above the count shows every record and drops that button.
 */
#include "baccarat/panels/baccarat_history_page_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

TEST(BaccaratHistoryPageModelTest, TheCountLineAppearsBeyondOneHundredRecords) {
  // One row per call: the record count, the display limit, and the count line expected back, or
  // none.
  struct Case {
    std::size_t records;
    std::int64_t limit;
    std::optional<std::string> expected;
  };
  // The line appears only when records exceed 100, whatever the limit; it shows the smaller of
  // limit and records over the total, so 101 records under a limit of 200 read 101 / 101.
  const Case cases[] = {
      {0, 100, std::nullopt},
      {100, 100, std::nullopt},
      {101, 100, "顯示最近 100 / 101 局"},
      {101, 200, "顯示最近 101 / 101 局"},
      {4'096, 4'096, "顯示最近 4096 / 4096 局"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaccaratHistoryPageModel::countLine(c.records, c.limit), c.expected) << c.records << "/" << c.limit;
  }
}

// Whatever the step, forty presses from 100 end at 4096, and one more press stays there, so 4096
// is the ceiling.
TEST(BaccaratHistoryPageModelTest, FortyPressesReachTheWholeHistoryAndNoMore) {
  std::int64_t limit = 100;
  for (int press = 0; press < 40; ++press) limit = BaccaratHistoryPageModel::nextLimit(limit);
  EXPECT_EQ(limit, 4'096);
  EXPECT_EQ(BaccaratHistoryPageModel::nextLimit(limit), 4'096);
}

TEST(BaccaratHistoryPageModelTest, PagingShowsTheNewestRowsAndOffersTheRest) {
  test::BaccaratPanelFixture fixture;
  // The fixture's connection must succeed before rounds can be recorded into its store.
  ASSERT_TRUE(fixture.connect());
  // Table 7 is the shown table: its finals become records, one per round.
  ASSERT_TRUE(fixture.recordRounds(101));
  ASSERT_EQ(fixture.store().records().size(), 101u);
  // With 101 records and a limit of 100, the newest 100 are visible, starting at index 1; index 0,
  // the oldest, is the one record still remaining.
  BaccaratHistoryPageState page = BaccaratHistoryPageModel::build(fixture.store(), 100);
  EXPECT_EQ(page.countLine, "顯示最近 100 / 101 局");
  EXPECT_EQ(page.firstShown, 1u) << "the oldest record waits behind the more button";
  EXPECT_EQ(page.visible, 100u);
  EXPECT_EQ(page.remaining, 1);
  EXPECT_EQ(page.moreTitle, "再顯示 1 局");
  EXPECT_EQ(page.recordCount, "101 局");
  // Raising the limit past the record count shows all 101 and leaves no more title at all.
  page = BaccaratHistoryPageModel::build(fixture.store(), 200);
  EXPECT_EQ(page.visible, 101u);
  EXPECT_FALSE(page.moreTitle);

  // The newest record, given a table:round key, makes a row whose heading carries table 7 and
  // round 5101, whose winner title comes from the record and which starts expanded.
  const auto row = BaccaratHistoryRowState::make(fixture.store().records().back(), std::string("7:5101"));
  EXPECT_EQ(row.heading, "7 桌 · 局號 5101");
  EXPECT_EQ(row.winnerTitle, "閒");
  EXPECT_TRUE(row.expanded);
}

TEST(BaccaratHistoryPageModelTest, TheObservationTimeIsShownInTheMachinesZone) {
  // 22:13 UTC on 14 November 2023.
  constexpr std::int64_t kObserved = 1'700'000'000'000;
  // The second argument is an offset in seconds added to UTC: 8 × 3600 moves 22:13 on 11/14 to
  // 06:13 on 11/15, while an offset of 0 keeps the UTC time.
  EXPECT_EQ(BaccaratHistoryRowState::observedText(kObserved, 8 * 3'600), "觀察 11/15 06:13");
  EXPECT_EQ(BaccaratHistoryRowState::observedText(kObserved, 0), "觀察 11/14 22:13");
}

TEST(BaccaratHistoryPageModelTest, AnEmptyHistoryWaitsForResults) {
  // This fixture is never connected and records nothing, so its store is empty.
  test::BaccaratPanelFixture fixture;
  const BaccaratHistoryPageState page = BaccaratHistoryPageModel::build(fixture.store(), 100);
  EXPECT_EQ(page.emptyText, "等候完整的公開開牌結果");
  // An empty store gives the waiting text, no count line, no more button and a count of 0.
  EXPECT_FALSE(page.countLine);
  EXPECT_FALSE(page.moreTitle);
  EXPECT_EQ(page.recordCount, "0 局");
}

}  // namespace
}  // namespace jix::baccarat
