/*
 * Checks the history page model's paging arithmetic, its row and notice states and its time
 * formatting. countLine, nextLimit and moreTitle depend only on a record count and a limit. build
 * reads a panel fixture store, whose records are kept oldest first, and places the shown window at
 * the newest end. Row states are made from a single round and an optional expanded id.
 */
#include "baccarat/pages/baccarat_history_page_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/pages/baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

// The line shows min(records, limit) over the total and appears only above 100 records, whatever
// the limit: 101 records under a limit of 200 still print 101 / 101.
TEST(BaccaratHistoryPageModelTest, TheCountLineAppearsBeyondOneHundredRecords) {
  struct Case {
    std::size_t records;
    std::int64_t limit;
    std::optional<std::string> expected;
  };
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

// The limit stops at 4,096, and a further press leaves it there.
TEST(BaccaratHistoryPageModelTest, FortyPressesReachTheWholeHistoryAndNoMore) {
  std::int64_t limit = 100;
  for (int press = 0; press < 40; ++press) limit = BaccaratHistoryPageModel::nextLimit(limit);
  EXPECT_EQ(limit, 4'096);
  EXPECT_EQ(BaccaratHistoryPageModel::nextLimit(limit), 4'096);
}

TEST(BaccaratHistoryPageModelTest, PagingShowsTheNewestRowsAndOffersTheRest) {
  test::BaccaratPanelFixture fixture;
  ASSERT_TRUE(fixture.connect());
  // Table 7 is the shown table: its finals become records, one per round.
  ASSERT_TRUE(fixture.recordRounds(101));
  ASSERT_EQ(fixture.store().records().size(), 101u);
  // With 101 records and a limit of 100, index 0, the oldest, is left out, so the window starts at
  // index 1 and one record remains.
  BaccaratHistoryPageState page = BaccaratHistoryPageModel::build(fixture.store(), 100);
  EXPECT_EQ(page.countLine, "顯示最近 100 / 101 局");
  EXPECT_EQ(page.firstShown, 1u) << "the oldest record waits behind the more button";
  EXPECT_EQ(page.visible, 100u);
  EXPECT_EQ(page.remaining, 1);
  EXPECT_EQ(page.moreTitle, "再顯示 1 局");
  EXPECT_EQ(page.recordCount, "101 局");
  page = BaccaratHistoryPageModel::build(fixture.store(), 200);
  EXPECT_EQ(page.visible, 101u);
  EXPECT_FALSE(page.moreTitle);
}

// The offer is the rest, capped at 100: 130 - 100 gives 30 and 4,096 - 4,000 gives 96, while 350
// or 3,100 under a limit of 100 both give 100. No rest means no button.
TEST(BaccaratHistoryPageModelTest, TheMoreButtonOffersAtMostOnePageOfTheRest) {
  struct Case {
    std::size_t records;
    std::int64_t limit;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {130, 100, "再顯示 30 局"},     {350, 100, "再顯示 100 局"}, {3'100, 100, "再顯示 100 局"},
      {4'096, 4'000, "再顯示 96 局"}, {100, 100, std::nullopt},    {4'096, 4'096, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaccaratHistoryPageModel::moreTitle(c.records, c.limit), c.expected) << c.records << "/" << c.limit;
  }
  // One press from 4,000 lists all 4,096 records, and the button goes.
  EXPECT_EQ(BaccaratHistoryPageModel::nextLimit(4'000), 4'096);
  EXPECT_EQ(BaccaratHistoryPageModel::moreTitle(4'096, BaccaratHistoryPageModel::nextLimit(4'000)), std::nullopt);
}

// Builds round R-88 on table 12 with the given hands and points; the observation time is in
// milliseconds.
T9BaccaratRound round(std::string winner, std::vector<std::string> player, std::vector<std::string> banker,
                      std::int64_t playerPoints, std::int64_t bankerPoints) {
  T9BaccaratRound record;
  record.tableID = 12;
  record.roundID = "R-88";
  record.observedAt = 1'700'000'000'000;
  record.result.winner = std::move(winner);
  record.result.playerCards = std::move(player);
  record.result.bankerCards = std::move(banker);
  record.result.playerPoints = playerPoints;
  record.result.bankerPoints = bankerPoints;
  return record;
}

TEST(BaccaratHistoryPageModelTest, ARowShowsTheWinnerBadgeInItsSideColourAndTellsAScreenReader) {
  struct Case {
    const char* winner;
    const char* badge;
    JixColourKey colour;
  };
  const Case cases[] = {
      {"banker", "莊", JixColourKey::pink},
      {"player", "閒", JixColourKey::blue},
      {"tie", "和", JixColourKey::accent},
  };
  for (const Case& c : cases) {
    // Every winner gets the same hands and points, so only the badge, its colour and the label's
    // side word change.
    const auto row = BaccaratHistoryRowState::make(round(c.winner, {"H1", "S13"}, {"D10", "C2"}, 1, 2), std::nullopt);
    EXPECT_EQ(row.winnerTitle, c.badge) << c.winner;
    EXPECT_EQ(row.sideColour, c.colour) << c.winner;
    EXPECT_EQ(row.accessibilityLabel, std::string("12 桌，") + c.badge + "，閒 1 點，莊 2 點") << c.winner;
  }
  const auto row = BaccaratHistoryRowState::make(round("banker", {"H1", "S13"}, {"D10", "C2"}, 1, 2), std::nullopt);
  EXPECT_EQ(row.id, "12:R-88");
  EXPECT_EQ(row.widgetId, "baccarat-history-row-12:R-88");
  EXPECT_EQ(row.tableLine, "12 桌");
  EXPECT_EQ(row.points, "閒 1 : 莊 2");
  EXPECT_EQ(row.roundLine, "局號 R-88");
}

TEST(BaccaratHistoryPageModelTest, OnlyTheRowWhoseIdIsExpandedOpensWithItsCardFaces) {
  // A natural: two cards a hand; the points stay in the header line.
  const T9BaccaratRound natural = round("player", {"H1", "S7"}, {"D10", "C13"}, 8, 0);
  const auto open = BaccaratHistoryRowState::make(natural, std::string("12:R-88"));
  EXPECT_TRUE(open.expanded);
  EXPECT_EQ(open.chevron, "chevron.up");
  EXPECT_EQ(open.accessibilityValue, "已展開牌面");
  ASSERT_EQ(open.playerCards.size(), 2u);
  ASSERT_EQ(open.bankerCards.size(), 2u);
  // Card codes are a suit letter and a rank number: H1 reads as ♥A and C13 as ♣K.
  EXPECT_EQ(open.playerCards[0].accessibilityLabel(), "♥A");
  EXPECT_EQ(open.bankerCards[1].accessibilityLabel(), "♣K");

  // No id, an id that shares the round's prefix, and the same round on another table all leave the
  // row closed; only the whole table:round id opens it.
  for (const std::optional<std::string>& other :
       {std::optional<std::string>{}, std::optional<std::string>("12:R-8"), std::optional<std::string>("1:R-88")}) {
    const auto closed = BaccaratHistoryRowState::make(natural, other);
    EXPECT_FALSE(closed.expanded) << other.value_or("none");
    EXPECT_EQ(closed.chevron, "chevron.down");
    EXPECT_EQ(closed.accessibilityValue, "點按查看牌面");
  }
}

TEST(BaccaratHistoryPageModelTest, TheStorageNoticeSaysWhereRoundsAreKeptAndWhatWentWrong) {
  // The first flag chooses between the stored-history text and the this-connection text. The
  // second and third turn on the save warning and the review prompt.
  const auto kept = BaccaratHistoryNoticeState::make(true, false, false);
  EXPECT_EQ(kept.text, "本機最多保存 4,096 局公開開牌，非個人下注紀錄。");
  EXPECT_FALSE(kept.showsSaveWarning);
  EXPECT_FALSE(kept.showsReview);
  // Both warnings under the text about this connection's rounds.
  const auto troubled = BaccaratHistoryNoticeState::make(false, true, true);
  EXPECT_EQ(troubled.text, "本次連線的公開開牌，非個人下注紀錄。");
  EXPECT_TRUE(troubled.showsSaveWarning);
  EXPECT_TRUE(troubled.showsReview);

  test::BaccaratPanelFixture fixture;
  ASSERT_TRUE(fixture.connect());
  ASSERT_TRUE(fixture.recordRounds(1));
  // build passes the store's own storage flag and no warnings for a healthy fixture.
  EXPECT_EQ(BaccaratHistoryPageModel::build(fixture.store(), 100).notice,
            BaccaratHistoryNoticeState::make(fixture.store().historyUsesStorage(), false, false));
}

TEST(BaccaratHistoryPageModelTest, TheObservationTimeIsShownInTheMachinesZone) {
  // 22:13 UTC on 14 November 2023.
  constexpr std::int64_t kObserved = 1'700'000'000'000;
  // The second argument is the zone offset in seconds: 8 hours after 22:13 on 11/14 is 06:13 on
  // 11/15.
  EXPECT_EQ(BaccaratHistoryRowState::observedText(kObserved, 8 * 3'600), "觀察 11/15 06:13");
  EXPECT_EQ(BaccaratHistoryRowState::observedText(kObserved, 0), "觀察 11/14 22:13");
}

// With no records, the page shows a waiting text with no count line and no more button, and it
// still counts 0 rounds.
TEST(BaccaratHistoryPageModelTest, AnEmptyHistoryWaitsForResults) {
  test::BaccaratPanelFixture fixture;
  const BaccaratHistoryPageState page = BaccaratHistoryPageModel::build(fixture.store(), 100);
  EXPECT_EQ(page.emptyText, "等候完整的公開開牌結果");
  EXPECT_FALSE(page.countLine);
  EXPECT_FALSE(page.moreTitle);
  EXPECT_EQ(page.recordCount, "0 局");
}

}  // namespace
}  // namespace jix::baccarat
