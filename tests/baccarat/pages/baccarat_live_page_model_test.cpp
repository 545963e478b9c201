/*
 * Checks the live page model. roundState ranks review, freshness and a table status code into one
 * line. build turns the fixture store into the followed table's page, and BaccaratRoadStrip::make
 * keeps a window of the newest road tokens. The build test advances the fixture clock so the same
 * table first shows its result and then goes stale.
 */
#include "baccarat/pages/baccarat_live_page_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baccarat/pages/baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

TEST(BaccaratLivePageModelTest, TheRoundStateLineTakesTheFirstReasonThatHolds) {
  struct Case {
    const char* name;
    bool review;
    bool fresh;
    std::int64_t status;
    const char* expected;
  };
  // Review outranks freshness and status. Among fresh states, codes 107 and 110 both read as
  // published without cards, and 101 reads as betting open.
  const Case cases[] = {
      {"review wins even when fresh", true, true, 107, "結果待核對"},
      {"published without cards", false, true, 107, "本局牌面待確認"},
      {"published, second code", false, true, 110, "本局牌面待確認"},
      {"betting open", false, true, 101, "等待本局開牌"},
      {"stale", false, false, 107, "本桌資料待更新"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaccaratLivePageModel::roundState(c.review, c.fresh, c.status), c.expected) << c.name;
  }
}

TEST(BaccaratLivePageModelTest, WithoutATableOnlyTheHintIsShown) {
  test::BaccaratPanelFixture fixture;
  // The second argument is passed in, but without a table it yields no candidate feedback; only
  // the table hint is set.
  const BaccaratLivePageState page = BaccaratLivePageModel::build(fixture.store(), "left over", 0);
  EXPECT_EQ(page.noTableHint, "進入支援的百家牌桌，自動跟隨。");
  EXPECT_FALSE(page.candidateStatus.feedback) << "no candidate status without a table";
}

TEST(BaccaratLivePageModelTest, TheFollowedTableShowsItsCardsUntilItGoesStale) {
  test::BaccaratPanelFixture fixture;
  ASSERT_TRUE(fixture.eightTables());
  const auto now = [&] { return fixture.clock().nowMs(); };
  BaccaratLivePageState page = BaccaratLivePageModel::build(fixture.store(), "", now());
  EXPECT_EQ(page.badgeTitle, "目前遊戲");
  EXPECT_EQ(page.tableTitle, "7 桌");
  ASSERT_TRUE(page.showsResult);
  EXPECT_EQ(page.winnerTitle, "莊");
  EXPECT_EQ(page.winnerColour, JixColourKey::pink);
  EXPECT_EQ(page.banker.points, 9);
  EXPECT_EQ(page.player.cards.size(), 2u);
  EXPECT_EQ(page.roundLine, "局號 1007");
  EXPECT_EQ(page.road.cells.size(), 3u);
  EXPECT_EQ(page.road.accessibilityLabel, "平台公開路單");
  EXPECT_TRUE(page.shoeCoverage) << "the H5 source is a T9 page";
  EXPECT_FALSE(page.showsFollowGame);

  // Viewing a table other than the one followed turns the page into a preview and offers to follow
  // the viewed game.
  fixture.store().view(11);
  page = BaccaratLivePageModel::build(fixture.store(), "", now());
  EXPECT_EQ(page.badgeTitle, "分析預覽");
  EXPECT_TRUE(page.showsFollowGame);
  EXPECT_EQ(page.roundState, "等待本局開牌");
  fixture.store().followGame();

  // After 15 seconds on the fixture clock and a heartbeat, the followed table's data counts as
  // stale, so its result is hidden.
  fixture.clock().advanceMs(15'000);
  ASSERT_TRUE(fixture.heartbeat());
  page = BaccaratLivePageModel::build(fixture.store(), "", now());
  EXPECT_FALSE(page.showsResult);
  EXPECT_EQ(page.roundState, "本桌資料待更新");
}

TEST(BaccaratLivePageModelTest, OnlyAT9SourceShowsTheShoeCoverageLine) {
  test::BaccaratPanelFixture fixture;
  ASSERT_TRUE(fixture.connectDG());
  const BaccaratLivePageState page = BaccaratLivePageModel::build(fixture.store(), "", fixture.clock().nowMs());
  ASSERT_EQ(page.tableTitle, "7 桌");
  EXPECT_FALSE(page.shoeCoverage);
  EXPECT_EQ(page.road.accessibilityLabel, "本次連線觀察結果");
}

TEST(BaccaratLivePageModelTest, TheRoadWindowKeepsTheLastTwentyFourTokens) {
  test::BaccaratPanelFixture fixture;
  ASSERT_TRUE(fixture.connect());
  std::vector<std::string> road;
  // Thirty tokens, the first six of them ties: a 24-token window keeps tokens 6 to 29, all banker.
  // Once the road is cut to 24 tokens, the first tie is back at the front.
  for (int index = 0; index < 30; ++index) road.push_back(index < 6 ? "tie" : "banker");
  ASSERT_TRUE(fixture.table(7, "1007", 101, road));
  const auto strip = BaccaratRoadStrip::make(fixture.store(), 7, 24, false, fixture.clock().nowMs());
  ASSERT_EQ(strip.cells.size(), 24u);
  EXPECT_EQ(strip.cells.front().text, "莊") << "the six ties at the start fell out of the window";
  road.resize(24);
  ASSERT_TRUE(fixture.table(7, "1007", 101, road));
  EXPECT_EQ(BaccaratRoadStrip::make(fixture.store(), 7, 24, false, fixture.clock().nowMs()).cells.front().text, "和");
}

}  // namespace
}  // namespace jix::baccarat
