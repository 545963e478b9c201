/*
 * Checks the room scout panel model, which turns the scout store's scan, filters, period, sort and
 * chosen room into a panel state. That state covers the column count by width, scan button
 * commands, figure labels and cards. The static rules are tested on their own; the rest runs the
 * fixture's store through scans and reads the state after each change.
 */
#include "companion/room_scout_panel_model.hpp"

#include <gtest/gtest.h>

#include "slots/store/room_scout_fixture.hpp"

namespace jix::slots {
namespace {

using test::totals;
using test::Verdict;

class RoomScoutPanelModelTest : public test::RoomScoutStoreTest {
 protected:
  // Builds the state afresh from the store on each call, so every read sees the latest scan and
  // settings.
  RoomScoutPanelState state() const { return RoomScoutPanelModel::state(store_); }
  std::vector<std::string> numbers() const {
    std::vector<std::string> result;
    for (const auto& card : state().cards) result.push_back(card.number);
    return result;
  }
};

TEST(RoomScoutPanelModelRules, TheGridHasOneTwoOrThreeColumnsByWidth) {
  // Two columns start at 580 and three at 900; fractional widths just below a threshold stay on
  // the smaller count.
  const std::pair<double, int> rows[] = {{0, 1},   {579, 1},   {579.9, 1}, {580, 2},
                                         {899, 2}, {899.5, 2}, {900, 3},   {1600, 3}};
  for (const auto& [width, columns] : rows) EXPECT_EQ(RoomScoutPanelModel::columns(width), columns) << width;
}

TEST(RoomScoutPanelModelRules, ScanButtonsSendTheCommandOfTheStateAtThePress) {
  struct Row {
    const char* state;
    const char* pause;
    const char* refresh;
  };
  // Only paused makes the pause button send resume, and only error and partial make the refresh
  // button send retry.
  for (const Row& row :
       {Row{"paused", "resume", "refresh"}, Row{"scanning", "pause", "refresh"}, Row{"catalogue", "pause", "refresh"},
        Row{"error", "pause", "retry"}, Row{"partial", "pause", "retry"}, Row{"complete", "pause", "refresh"},
        Row{"waiting", "pause", "refresh"}, Row{"cooldown", "pause", "refresh"}}) {
    EXPECT_EQ(RoomScoutPanelModel::pauseCommand(row.state), row.pause) << row.state;
    EXPECT_EQ(RoomScoutPanelModel::refreshCommand(row.state), row.refresh) << row.state;
  }
}

TEST(RoomScoutPanelModelRules, TheFigureLabelNamesThePeriodOfTheProviderFigure) {
  const RoomPeriod verified{"rolling-days", 30, "近30天", "visible-provider-label"};
  const RoomPeriod month{"calendar-month", std::nullopt, "本月", "visible-provider-label"};
  const RoomPeriod week{"rolling-days", 7, "近7天", "visible-provider-label"};
  struct Row {
    ScoutPeriod period;
    std::optional<RoomPeriod> roomPeriod;
    const char* label;
  };
  // Today always names today. Rolling30 and provider name the room's own period when it is 30
  // rolling days or a calendar month. They fall back to the unconfirmed text when rolling30 has no
  // period or provider has a 7-day one.
  for (const Row& row :
       {Row{ScoutPeriod::today, verified, "今日返還率"}, Row{ScoutPeriod::today, {}, "今日返還率"},
        Row{ScoutPeriod::rolling30, {}, "期間未確認"}, Row{ScoutPeriod::rolling30, verified, "近30天返還率"},
        Row{ScoutPeriod::provider, verified, "近30天返還率"}, Row{ScoutPeriod::provider, month, "本月返還率"},
        Row{ScoutPeriod::rolling30, month, "本月返還率"}, Row{ScoutPeriod::provider, week, "期間未確認"}}) {
    ScoutRoom room;
    room.number = "8";
    room.period = row.roomPeriod;
    EXPECT_EQ(RoomScoutPanelModel::figureLabel(row.period, room), row.label);
  }
}

TEST_F(RoomScoutPanelModelTest, WithoutAScanThereIsNoProgressCoverageOrControl) {
  const auto panel = state();
  EXPECT_FALSE(panel.coverage);
  EXPECT_FALSE(panel.progress);
  EXPECT_FALSE(panel.showsControls);
  EXPECT_FALSE(panel.pauseTitle);
  EXPECT_EQ(panel.matchCount, "0 房符合");
  EXPECT_TRUE(panel.cards.empty());
  // The period and sort titles are listed even before any scan; their order fixes the periodIndex
  // and sortIndex checked later.
  EXPECT_EQ(panel.periodTitles, (std::vector<std::string>{"近30天", "今日", "來源統計"}));
  EXPECT_EQ(panel.sortTitles, (std::vector<std::string>{"返還率低到高", "返還率高到低", "投注量高到低"}));
}

TEST_F(RoomScoutPanelModelTest, TheControlsFollowTheScanState) {
  ASSERT_EQ(take(scan("s1", "scanning", 80, 35)), Verdict::accepted);
  auto panel = state();
  EXPECT_TRUE(panel.showsControls);
  EXPECT_EQ(panel.pauseTitle, "暫停");
  EXPECT_EQ(panel.coverage, "近30天 0 / 80 房");
  ASSERT_TRUE(panel.progress);
  // Progress is the scanned share: 35 of 80 rooms gives 0.4375.
  EXPECT_DOUBLE_EQ(*panel.progress, 35.0 / 80.0);

  ASSERT_EQ(take(scan("s1", "paused", 80, 35)), Verdict::accepted);
  EXPECT_EQ(state().pauseTitle, "繼續");
  // These states keep the controls but drop the pause title.
  for (const char* only : {"partial", "error", "cooldown"}) {
    ASSERT_EQ(take(scan("s1", only, 80, 35)), Verdict::accepted) << only;
    panel = state();
    EXPECT_TRUE(panel.showsControls) << only;
    EXPECT_FALSE(panel.pauseTitle) << only;
  }
}

TEST_F(RoomScoutPanelModelTest, CardsShowRateBetAndLabelInTheStoresOrder) {
  scanRooms({"1", "2", "3"}, {90, 110, 95.5});
  const auto panel = state();
  // The default sort runs from low to high return: rates 90, 95.5 and 110 give rooms 1, 3, 2.
  ASSERT_EQ(numbers(), (std::vector<std::string>{"1", "3", "2"}));
  EXPECT_EQ(panel.matchCount, "3 房符合");
  const RoomScoutCardState& card = panel.cards[1];
  EXPECT_EQ(card.title, "機台 3");
  EXPECT_EQ(card.figureLabel, "近30天返還率");
  EXPECT_EQ(card.rate, "95.50%");
  EXPECT_EQ(card.bet, "投注 100.00");
  EXPECT_EQ(card.chooseId, "room-choose-3");
  EXPECT_EQ(card.chooseTitle, "設為候選");

  // A bounded build keeps the first cards and the full count.
  const auto first = RoomScoutPanelModel::state(store_, 2);
  ASSERT_EQ(first.cards.size(), 2u);
  EXPECT_EQ(first.cards[1], card);
  EXPECT_EQ(first.matchCount, "3 房符合");

  store_.setPeriod(ScoutPeriod::today);
  EXPECT_EQ(state().cards[0].figureLabel, "今日返還率");
  // Today is the second period title, so its index is 1.
  EXPECT_EQ(state().periodIndex, 1);
  store_.setSort(ScoutSort::high);
  EXPECT_EQ(state().sortIndex, 1);
}

TEST_F(RoomScoutPanelModelTest, InvalidBoundsEmptyTheListAndAskForValidValues) {
  scanRooms({"1", "2"}, {90, 110});
  // Each pair is rejected: a minimum above the maximum, text that is not a number, or 1e13 as the
  // maximum.
  for (const auto& [minimum, maximum] :
       {std::pair<std::string, std::string>{"120", "100"}, {"abc", ""}, {"", "1e13"}}) {
    store_.setMinimumReturn(minimum);
    store_.setMaximumReturn(maximum);
    const auto panel = state();
    EXPECT_TRUE(panel.cards.empty()) << minimum << " " << maximum;
    EXPECT_EQ(panel.matchCount, "0 房符合");
    EXPECT_EQ(panel.emptyText, "請輸入有效數值，下限不能大於上限。");
    // The fields keep the raw text as entered, even when it is rejected.
    EXPECT_EQ(panel.bounds[0], minimum);
    EXPECT_EQ(panel.bounds[1], maximum);
  }
}

TEST_F(RoomScoutPanelModelTest, ChoosingAndConfirmingACandidateShowOnItsCard) {
  scanRooms({"1", "2"}, {90, 110});
  store_.choose("2");
  auto panel = state();
  EXPECT_TRUE(panel.cards[1].selected);
  EXPECT_EQ(panel.cards[1].question, "確認選擇 2 機台？");
  EXPECT_FALSE(panel.cards[0].selected);

  // Confirming clears the selected mark and sets the confirmed one, and the button title and note
  // change to match.
  ASSERT_TRUE(store_.confirmSelection());
  panel = state();
  EXPECT_FALSE(panel.cards[1].selected);
  EXPECT_TRUE(panel.cards[1].confirmed);
  EXPECT_EQ(panel.cards[1].chooseTitle, "已選候選");
  EXPECT_EQ(panel.cards[1].confirmedText, "候選 2 已儲存，請自行在遊戲內換機。");

  // Choosing another room drops the earlier confirmed mark from its card.
  store_.choose("1");
  panel = state();
  EXPECT_FALSE(panel.cards[1].confirmed);
  EXPECT_TRUE(panel.cards[0].selected);
}

TEST_F(RoomScoutPanelModelTest, AnRsgDisplayShowsOnlyTheHeaderAndTheEmptyText) {
  // A Thor reading drops the scan controls, period titles and cards, leaving only the status and
  // the empty text.
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  const auto panel = state();
  EXPECT_TRUE(panel.isThor);
  EXPECT_FALSE(panel.showsControls);
  EXPECT_EQ(panel.status, "即時資訊已同步");
  EXPECT_EQ(panel.emptyText, "此遊戲尚無已核對的房間歷史來源，暫不列入篩選。");
  EXPECT_TRUE(panel.periodTitles.empty());
  EXPECT_TRUE(panel.cards.empty());
}

}  // namespace
}  // namespace jix::slots
