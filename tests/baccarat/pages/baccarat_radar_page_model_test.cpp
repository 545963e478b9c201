/*
 * Exercises the radar page model over an eight-table fixture: ranking tables, choosing and cycling
 * the priority recommendation, titling its advancing button after candidates are confirmed,
 * explaining empty lists, filling card fields and wording model notes. Ranked ids come from a
 * static pipeline: fixture store to readings (panel state, road filter, the clock's now), then
 * ranked, then ids. Whole pages come from the dock content model's radarPage(), changed between
 * calls by pick, confirmCandidate, advancePriority, selectFilter and toggleShowAllTables. The
 * fixture and panel share one store, defaults and clock, so a table rewritten through
 * fixture.table shows on the next radarPage call.
 */
#include "baccarat/pages/baccarat_radar_page_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

// The ids are collected in card order, so comparing them checks the order of the cards as well as
// which tables have one.
std::vector<std::int64_t> cardIDs(const BaccaratRadarPageState& page) {
  std::vector<std::int64_t> ids;
  for (const auto& card : page.cards) ids.push_back(card.tableID);
  return ids;
}

class BaccaratRadarScenarioTest : public testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before its body when the eight tables cannot be written.
  void SetUp() override { ASSERT_TRUE(fixture.eightTables()); }

  // An empty panel state applies no panel-side limits such as onlyOpen. Ranking can drop readings:
  // under all, eight readings rank to five ids.
  [[nodiscard]] std::vector<std::int64_t> rankedIDs(BaccaratRoadFilter filter, const BaccaratPanelState& state = {}) {
    // Taken once, so every reading is judged against the same instant.
    const auto now = fixture.clock().nowMs();
    return BaccaratRadarPageModel::ids(
        BaccaratRadarPageModel::ranked(BaccaratRadarPageModel::readings(fixture.store(), state, filter, now), filter));
  }

  // The title of the priority card's advancing button; empty while it is hidden.
  [[nodiscard]] std::string nextTitle() {
    const BaccaratRadarPageState page = panel.radarPage();
    return page.priority && page.priority->showsNext ? page.priority->nextTitle : std::string();
  }

  test::BaccaratPanelFixture fixture;
  // Members are built in declaration order, so the fixture exists before the panel takes its
  // store, defaults and clock.
  BaccaratDockContentModel panel{fixture.store(), fixture.defaults(), fixture.clock(), {}};
};

TEST_F(BaccaratRadarScenarioTest, EightTablesRankOpenTablesFirstThenShapesThenLengthThenId) {
  const auto now = fixture.clock().nowMs();
  // Readings alone, before ranking, with no panel limits.
  const auto all = BaccaratRadarPageModel::readings(fixture.store(), {}, BaccaratRoadFilter::all, now);
  EXPECT_EQ(all.size(), 8u) << "under all every visible table stays, with or without a pattern";
  // 12's dragon of 6 is longer, but betting is not open there.
  EXPECT_EQ(rankedIDs(BaccaratRoadFilter::all), (std::vector<std::int64_t>{11, 13, 14, 15, 12}));
  // 12 is kept by the dragon filter but still ranks after the open dragons 11 and 14.
  EXPECT_EQ(rankedIDs(BaccaratRoadFilter::dragon), (std::vector<std::int64_t>{11, 14, 12}));
  EXPECT_EQ(rankedIDs(BaccaratRoadFilter::bankerHeavy), (std::vector<std::int64_t>{15}));
  // No fixture table is player heavy; EmptyListsExplainThemselves relies on this.
  EXPECT_TRUE(rankedIDs(BaccaratRoadFilter::playerHeavy).empty());

  BaccaratPanelState onlyOpen;
  // onlyOpen is applied while reading, not while ranking, so it shows in the readings' ids
  // directly.
  onlyOpen.onlyOpen = true;
  const auto open = BaccaratRadarPageModel::ids(
      BaccaratRadarPageModel::readings(fixture.store(), onlyOpen, BaccaratRoadFilter::all, now));
  // 18 reports betting open but has been silent for 16 s; 7 and 12 are not open.
  EXPECT_EQ(open.size(), 5u);
  // Each excluded id is streamed into the failure message so a failure names the table.
  for (const std::int64_t gone : {7, 12, 18}) EXPECT_EQ(std::count(open.begin(), open.end(), gone), 0) << gone;
}

TEST_F(BaccaratRadarScenarioTest, ThePageProposesTheBestTableAndShowsTheTopThree) {
  // The priority table is the first ranked id under the default filter, and the cards are the
  // first three ranked ids.
  const BaccaratRadarPageState page = panel.radarPage();
  ASSERT_TRUE(page.priority);
  EXPECT_EQ(page.priority->kind, BaccaratPriorityPanelState::Kind::table);
  EXPECT_EQ(page.priority->tableNumber, "11 桌");
  EXPECT_EQ(page.priority->matchTitle, "長龍 4 局");
  EXPECT_EQ(page.priority->direction, "下一局觀察：莊");
  EXPECT_EQ(page.priority->directionColour, JixColourKey::pink);
  EXPECT_TRUE(page.priority->showsNext);
  EXPECT_EQ(cardIDs(page), (std::vector<std::int64_t>{11, 13, 14}));
  // Only the card of the proposed table is marked priority.
  EXPECT_TRUE(page.cards[0].priority);
  EXPECT_FALSE(page.cards[1].priority);
  // Eight counts every reading under all, not the five ranked ids.
  EXPECT_EQ(page.showAllTitle, "查看全部 8 桌");
  EXPECT_EQ(page.matchCount, "8 桌符合");
  EXPECT_EQ(page.headingCount, "已收到 8 桌");
  EXPECT_EQ(page.rule, "自動找出成形牌型，標記優先觀察桌。");
  EXPECT_FALSE(page.emptyText);

  // After the toggle every table has a card, including ones the ranking left out, and the button
  // offers to collapse.
  panel.toggleShowAllTables();
  EXPECT_EQ(panel.radarPage().cards.size(), 8u);
  EXPECT_EQ(panel.radarPage().showAllTitle, "收合為優先觀察桌");
}

TEST_F(BaccaratRadarScenarioTest, NextWrapsAndAFilterChangeChoosesAgain) {
  EXPECT_EQ(panel.radarPage().priority->tableID, 11);
  // Advancing follows the ranked order 11, 13, 14, 15, 12 and wraps back to 11 after the fifth
  // step.
  for (const std::int64_t expected : {13, 14, 15, 12, 11}) {
    panel.advancePriority();
    EXPECT_EQ(panel.radarPage().priority->tableID, expected);
  }
  panel.advancePriority();
  panel.advancePriority();
  ASSERT_EQ(panel.radarPage().priority->tableID, 14);
  // 14 is a dragon too, but the dragon filter chooses its own best table.
  panel.selectFilter(BaccaratRoadFilter::dragon);
  EXPECT_EQ(panel.radarPage().priority->tableID, 11);
  // The chosen filter is saved in defaults under the model's road filter key.
  EXPECT_EQ(fixture.defaults().getString(BaccaratDockContentModel::kRoadFilterKey), "dragon");
  EXPECT_EQ(cardIDs(panel.radarPage()), (std::vector<std::int64_t>{11, 14, 12}));
}

TEST_F(BaccaratRadarScenarioTest, ABrokenPatternKeepsItsTableAsUnavailableUntilTheUserMovesOn) {
  EXPECT_EQ(panel.radarPage().priority->tableID, 11);
  // Ending the road with player breaks 11's dragon of four bankers.
  ASSERT_TRUE(fixture.table(11, "1011", 101, {"banker", "banker", "banker", "banker", "player"}));
  const BaccaratRadarPageState broken = panel.radarPage();
  ASSERT_TRUE(broken.priority);
  // The priority stays on 11, now unavailable, while the cards drop 11 and 15 moves up into the
  // top three.
  EXPECT_EQ(broken.priority->kind, BaccaratPriorityPanelState::Kind::unavailable);
  EXPECT_EQ(broken.priority->unavailableTitle, "11 桌的牌型已更新");
  EXPECT_TRUE(broken.priority->nextEnabled);
  EXPECT_EQ(cardIDs(broken), (std::vector<std::int64_t>{13, 14, 15}));
  panel.advancePriority();
  // Advancing from the unavailable table restarts at the head of the new ranking, not after 11's
  // old place.
  EXPECT_EQ(panel.radarPage().priority->tableID, 13) << "re-finding starts from the best ranked table";
}

TEST_F(BaccaratRadarScenarioTest, ReFindingIsOfferedOnceTheRecommendationDiffersFromTheConfirmedPattern) {
  EXPECT_EQ(nextTitle(), "換一個推薦桌") << "nothing confirmed yet";
  // pick chooses the candidate and confirmCandidate stores it; the store then reports 11 as
  // confirmed.
  panel.pick(11);
  panel.confirmCandidate();
  ASSERT_EQ(fixture.store().confirmedCandidateID(), 11);
  EXPECT_EQ(nextTitle(), "換一個推薦桌") << "the recommendation is the pattern just confirmed";

  // 11's dragon grows by one bead: still recommended, but no longer the pattern confirmed.
  ASSERT_TRUE(fixture.table(11, "1011", 101, {"banker", "banker", "banker", "banker", "banker"}));
  // A fifth banker makes the dragon five long: 11 still ranks first, but its pattern is no longer
  // the one confirmed, so the title becomes 重新找桌.
  ASSERT_EQ(panel.radarPage().priority->tableID, 11);
  EXPECT_EQ(nextTitle(), "重新找桌");
  panel.advancePriority();
  EXPECT_EQ(panel.radarPage().priority->tableID, 13);
  EXPECT_EQ(nextTitle(), "重新找桌") << "another table is not the followed table's pattern either";

  // Confirming the new recommendation follows it; clearing the candidate follows nothing.
  panel.pick(13);
  // Confirming the shown recommendation makes it the followed pattern, so the title returns to
  // 換一個推薦桌 until advancing leaves it.
  panel.confirmCandidate();
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
  panel.advancePriority();
  EXPECT_EQ(nextTitle(), "重新找桌");
  // With no candidate, nothing is followed and the title is always 換一個推薦桌.
  panel.clearCandidate();
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
}

TEST_F(BaccaratRadarScenarioTest, ConfirmingAnOrdinaryCardLeavesTheRecommendationAsItWas) {
  ASSERT_EQ(panel.radarPage().priority->tableID, 11);
  // 13 is on an ordinary card; nothing about 11 changes by confirming it.
  panel.pick(13);
  // 13 is confirmed from an ordinary card while 11 is proposed; the title is unchanged.
  panel.confirmCandidate();
  ASSERT_EQ(fixture.store().confirmedCandidateID(), 13);
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
  panel.advancePriority();
  ASSERT_EQ(panel.radarPage().priority->tableID, 13);
  EXPECT_EQ(nextTitle(), "換一個推薦桌") << "the recommendation reached the table confirmed, unchanged";

  // Having followed the recommendation, confirming another table follows that one instead.
  panel.pick(13);
  panel.confirmCandidate();
  panel.advancePriority();
  ASSERT_EQ(nextTitle(), "重新找桌");
  panel.pick(15);
  panel.confirmCandidate();
  ASSERT_EQ(fixture.store().confirmedCandidateID(), 15);
  // Confirming 15 does not move the recommendation off 14, and the title returns to 換一個推薦桌 since
  // 15 is now what is followed.
  EXPECT_EQ(panel.radarPage().priority->tableID, 14);
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
}

TEST_F(BaccaratRadarScenarioTest, AStoredCandidateTheStoreNoLongerHoldsIsNotFollowed) {
  ASSERT_EQ(panel.radarPage().priority->tableID, 11);
  panel.pick(11);
  panel.confirmCandidate();
  panel.advancePriority();
  ASSERT_EQ(panel.radarPage().priority->nextTitle, "重新找桌");
  // The candidate is cleared in the store itself, not through the panel; the next page still stops
  // following it.
  fixture.store().clearCandidate();
  EXPECT_EQ(panel.radarPage().priority->nextTitle, "換一個推薦桌");
}

TEST_F(BaccaratRadarScenarioTest, EmptyListsExplainThemselves) {
  // playerHeavy matches no fixture table, so the page has no cards, no priority and no show-all
  // button.
  panel.selectFilter(BaccaratRoadFilter::playerHeavy);
  const BaccaratRadarPageState page = panel.radarPage();
  EXPECT_TRUE(page.cards.empty());
  EXPECT_FALSE(page.priority);
  EXPECT_FALSE(page.showAllTitle);
  EXPECT_EQ(page.emptyText, "目前沒有符合閒多的桌台");
  // The static emptyText under all gives the general wording instead of naming a filter.
  EXPECT_EQ(BaccaratRadarPageModel::emptyText(fixture.store(), BaccaratRoadFilter::all), "目前沒有符合條件的桌台");
}

TEST_F(BaccaratRadarScenarioTest, CardsTellFreshnessSelectionAndActiveTable) {
  // Shows every table so 18 and 7, outside the top three, have cards.
  panel.toggleShowAllTables();
  const BaccaratRadarPageState page = panel.radarPage();
  // Dereferences the find_if result directly; each id asked for is among the eight cards.
  const auto find = [&](std::int64_t id) {
    return *std::find_if(page.cards.begin(), page.cards.end(), [&](const auto& card) { return card.tableID == id; });
  };
  // 18 is the table silent for 16 s, so its card is not fresh and its pattern waits for data.
  const BaccaratRadarCardState stale = find(18);
  EXPECT_FALSE(stale.fresh);
  EXPECT_EQ(stale.stageText, "待更新");
  EXPECT_EQ(stale.dotColour, JixColourKey::grey);
  EXPECT_EQ(stale.previewLabel, "預覽 18 桌，待更新");
  EXPECT_EQ(stale.pattern.emptyReason, "資料待更新");
  EXPECT_EQ(stale.ageText, "16 秒前");

  // 7 is the game's active table: selected and highlighted although betting is not open there.
  const BaccaratRadarCardState active = find(7);
  EXPECT_TRUE(active.active);
  EXPECT_TRUE(active.selected) << "the live page follows the game's table";
  EXPECT_TRUE(active.highlighted);
  EXPECT_TRUE(active.roundCards.presentable);
  EXPECT_EQ(active.dotColour, JixColourKey::blue);

  const BaccaratRadarCardState priority = find(11);
  EXPECT_EQ(priority.tint, JixColourKey::gold);
  EXPECT_TRUE(priority.pattern.star);
  // Four road cells, matching 11's dragon of four.
  EXPECT_EQ(priority.road.cells.size(), 4u);
  EXPECT_EQ(priority.road.accessibilityLabel, "平台公開路單");
  EXPECT_EQ(priority.modelNote.text, "牌靴模型等待完整牌面");
  EXPECT_EQ(priority.candidate.id, "baccarat-candidate-11");
  EXPECT_EQ(priority.previewId, "baccarat-preview-11");
}

TEST(BaccaratRadarPageModelTest, TheModelNoteShowsTheForecastsSideProbabilityAndSignedValue) {
  T9ShoeForecast forecast;
  // The probability shown is the odds of adviceSide: banker 0.4586 prints 45.86%, player 0.4462
  // prints 44.62%.
  forecast.odds.banker = 0.4586;
  forecast.odds.player = 0.4462;
  forecast.adviceSide = "banker";
  // EV prints as a signed percentage with two decimals: -0.0106 gives -1.06%, and 0 gives +0.00%.
  forecast.adviceEV = -0.0106;
  EXPECT_EQ(BaccaratModelNoteState::forecastNote(forecast).text, "牌靴參考 莊 · 45.86% · EV -1.06%");
  forecast.adviceSide = "player";
  forecast.adviceEV = 0;
  EXPECT_EQ(BaccaratModelNoteState::forecastNote(forecast).text, "牌靴參考 閒 · 44.62% · EV +0.00%");
  // With no ledger the note waits for complete cards.
  EXPECT_EQ(BaccaratModelNoteState::ledgerNote(nullptr).text, "牌靴模型等待完整牌面");
  T9ShoeLedger partial = T9ShoeLedger::started(5, "gen-12345");
  partial.road.assign(24, "banker");
  // Twenty rows read out of a twenty-four entry road gives 20 / 24.
  partial.rows.resize(20);
  EXPECT_EQ(BaccaratModelNoteState::ledgerNote(&partial).text, "牌面已讀 20 / 24 局，補齊後顯示機率");
}

}  // namespace
}  // namespace jix::baccarat
