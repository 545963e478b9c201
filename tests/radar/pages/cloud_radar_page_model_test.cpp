/*
 * Tests CloudRadarPageModel, which turns one snapshot of page inputs and presentation choices into
 * the state the page draws. Each test starts from the fixture's ready inputs, changes one field
 * and derives the state again through stateOf, so every expectation follows from that one
 * difference. Table-driven cases bend a copy of the inputs per row, and SCOPED_TRACE names the
 * failing row. The last test checks the easing of counting numbers.
 */
#include "radar/pages/cloud_radar_page_model.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "radar/pages/cloud_radar_page_fixture.hpp"

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;

// Passes a default presentation, so filters stay collapsed.
CloudRadarPageState stateOf(const CloudRadarPageInputs& inputs, bool compact = false) {
  return CloudRadarPageModel::state(inputs, {}, compact);
}

TEST(CloudRadarPageModel, TakesTheNarrowLayoutBelowSixHundredPoints) {
  // The cut is strict: 599.9 gives the narrow layout, and 600 is already wide.
  EXPECT_TRUE(CloudRadarPageModel::compact(599.9));
  EXPECT_FALSE(CloudRadarPageModel::compact(600));
  const auto inputs = test::readyInputs();
  const auto narrow = stateOf(inputs, true);
  EXPECT_EQ(narrow.spacing, 8);
  EXPECT_EQ(narrow.margin, 16);
  EXPECT_EQ(narrow.gridColumnMinimum, 230);
  EXPECT_EQ(narrow.heading.title, "選房雷達");
  EXPECT_EQ(narrow.heading.emblemSize, 48);
  const auto wide = stateOf(inputs, false);
  EXPECT_EQ(wide.spacing, 18);
  EXPECT_EQ(wide.margin, 22);
  EXPECT_EQ(wide.gridColumnMinimum, 260);
  EXPECT_EQ(wide.heading.title, "把找房，交給 JIX。");
  EXPECT_EQ(wide.heading.titleSize, 31);
}

TEST(CloudRadarPageModel, CapsASingleGridColumnAtFourHundredTwentyPoints) {
  // A width under the column minimum is raised to it: 200 with a minimum of 230 gives 230.
  EXPECT_EQ(CloudRadarPageModel::singleColumnWidth(200, 230), 230);
  EXPECT_EQ(CloudRadarPageModel::singleColumnWidth(300, 230), 300);
  // Widths above 420 are capped at 420 until a second column fits: 500 and 531 both give 420.
  EXPECT_EQ(CloudRadarPageModel::singleColumnWidth(500, 260), 420);
  EXPECT_EQ(CloudRadarPageModel::singleColumnWidth(531, 260), 420);
  // From 532 on, two columns of 260 fit, so no single-column width is returned.
  EXPECT_EQ(CloudRadarPageModel::singleColumnWidth(532, 260), std::nullopt);  // two columns of 260
}

TEST(CloudRadarPageModel, PagesThroughMoreThanOneHundredMatches) {
  struct Row {
    const char* name;
    std::int64_t matched;
    std::int64_t offset;
    bool loading;
    std::optional<CloudRadarPagerState> pager;
  };
  // A page holds 100 rooms: 100 matches need no pager, 101 need two pages and 250 need three, and
  // offset 100 is the second page. The first flag is set only on "2 / 2" and the second only on "1
  // / 2". While loading, both flags are false even on a middle page.
  const Row rows[] = {
      {"one page", 100, 0, false, std::nullopt},
      {"first of two", 101, 0, false, CloudRadarPagerState{"1 / 2", false, true}},
      {"second of two", 101, 100, false, CloudRadarPagerState{"2 / 2", true, false}},
      {"middle of three while loading", 250, 100, true, CloudRadarPagerState{"2 / 3", false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto inputs = test::readyInputs(3, row.matched);
    inputs.store.offset = row.offset;
    inputs.store.loading = row.loading;
    const auto state = stateOf(inputs);
    ASSERT_TRUE(state.rooms);
    EXPECT_EQ(state.rooms->pager, row.pager);
  }
}

TEST(CloudRadarPageModel, ShowsTheRoomsBlockOnlyForAPageWithRooms) {
  auto inputs = test::readyInputs();
  // Three cards come from the fixture's three rooms.
  EXPECT_EQ(stateOf(inputs).rooms->cards.size(), 3U);

  // A page without rooms hides the block entirely, and so does a captured page when rooms were
  // never requested.
  inputs.store.page = test::emptyPage();
  EXPECT_FALSE(stateOf(inputs).rooms);
  inputs.store.page = test::capturedPage();
  inputs.store.hasRequestedRooms = false;
  EXPECT_FALSE(stateOf(inputs).rooms);

  // Zero matches out of 12 rooms still shows the block, but with the empty message in place of
  // cards.
  inputs = test::readyInputs(0, 0);
  inputs.store.page->total = 12;
  const auto empty = stateOf(inputs);
  ASSERT_TRUE(empty.rooms);
  EXPECT_TRUE(empty.rooms->showsEmpty);

  inputs = test::readyInputs();
  // While filters are pending, both the old cards and the matched count are withheld, so stale
  // results never appear under new filters.
  inputs.store.filtersPending = true;
  auto pending = stateOf(inputs);
  ASSERT_TRUE(pending.rooms->pending);
  EXPECT_EQ(pending.rooms->pending->text, "正在更新篩選結果…");
  EXPECT_TRUE(pending.rooms->pending->spinner);
  EXPECT_TRUE(pending.rooms->cards.empty());
  EXPECT_FALSE(pending.summary.matched);
  // Once a notice arrives, the pending line stops its spinner and asks the user to adjust the
  // filters or retry.
  inputs.store.notice = "篩選結果暫時無法更新，請稍後再試。";
  pending = stateOf(inputs);
  EXPECT_EQ(pending.rooms->pending->text, "請調整篩選條件或稍後重試。");
  EXPECT_FALSE(pending.rooms->pending->spinner);
}

TEST(CloudRadarPageModel, CountsTheQuickStartStepAndTheActiveFilters) {
  auto inputs = test::readyInputs();
  // The quick start step is 1 with nothing chosen, 2 once a room is selected and 3 once one is
  // confirmed.
  EXPECT_EQ(stateOf(inputs).quickStartStep, 1);
  inputs.store.selected = "2";
  EXPECT_EQ(stateOf(inputs).quickStartStep, 2);
  inputs.store.confirmed = "2";
  EXPECT_EQ(stateOf(inputs).quickStartStep, 3);

  EXPECT_EQ(stateOf(inputs).rooms->filters.toggleTitle, "篩選");
  EXPECT_FALSE(stateOf(inputs).rooms->filters.showsClear);
  // With two filter fields set, the toggle title carries the count 2 and the clear button appears.
  inputs.store.minimumVolume = " ";
  inputs.store.maximumReturn = "99";
  EXPECT_EQ(stateOf(inputs).rooms->filters.toggleTitle, "篩選 2");
  EXPECT_TRUE(stateOf(inputs).rooms->filters.showsClear);
  CloudRadarPresentation open;
  open.filtersExpanded = true;
  // Expanded filters replace the count with the collapse title.
  EXPECT_EQ(CloudRadarPageModel::state(inputs, open, true).rooms->filters.toggleTitle, "收合篩選");
}

TEST(CloudRadarPageModel, FollowsTheMachineOnlyWhileTheReaderSeesTheRadarsGame) {
  auto inputs = test::readyInputs();
  // Leading zeros are dropped, so "000042" follows machine 42.
  test::playing(inputs, "000042");
  EXPECT_EQ(currentRoomNumber(inputs), "42");
  EXPECT_EQ(stateOf(inputs).currentRoom->header, "目前機台 #42");

  struct Row {
    const char* name;
    void (*bend)(CloudRadarPageInputs&);
  };
  // Each row breaks one condition that playing established; any single one hides the current room,
  // and a non-numeric room such as A1 is not followed.
  const Row rows[] = {
      {"no game window", [](CloudRadarPageInputs& i) { i.browser.hasGameWindow = false; }},
      {"another game shown", [](CloudRadarPageInputs& i) { i.browser.currentGame = "golden-seth"; }},
      {"reader on another game", [](CloudRadarPageInputs& i) { i.companion.game = "golden-seth"; }},
      {"reader not connected", [](CloudRadarPageInputs& i) { i.companion.connected = false; }},
      {"not a machine number", [](CloudRadarPageInputs& i) { i.companion.current->room = "A1"; }},
      {"no reading", [](CloudRadarPageInputs& i) { i.companion.current.reset(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto bent = inputs;
    row.bend(bent);
    EXPECT_FALSE(currentRoomNumber(bent));
    EXPECT_FALSE(stateOf(bent).currentRoom);
  }
  // Even with every condition met, no current-room card shows before rooms were requested.
  inputs.store.hasRequestedRooms = false;
  EXPECT_FALSE(stateOf(inputs).currentRoom);
}

TEST(CloudRadarPageModel, ShowsTheFollowedRecordOnlyUnderItsOwnNumber) {
  auto inputs = test::readyInputs();
  test::playing(inputs, "42");
  auto room = test::room("42", 0, 0);
  // 973.5 returned on a bet of 1000 gives 97.35%. Today's 0 on 0 has no ratio, so it shows a dash.
  room.month = {1000, 973.5};
  inputs.store.followedNumber = "42";
  inputs.store.followedRoom = room;
  auto card = *stateOf(inputs).currentRoom;
  ASSERT_TRUE(card.figures);
  EXPECT_EQ(card.figures->month, "97.35%");
  EXPECT_EQ(card.figures->today, "—");

  // A record held for machine 7 is not shown on machine 42's card. While it loads, refresh is
  // disabled.
  inputs.store.followedNumber = "7";
  inputs.store.followedLoading = true;
  card = *stateOf(inputs).currentRoom;
  EXPECT_FALSE(card.figures);
  EXPECT_TRUE(card.loading);
  EXPECT_FALSE(card.refreshEnabled);
}

TEST(CloudRadarPageModel, ColoursTheConnectionDot) {
  struct Row {
    const char* name;
    std::optional<std::string> currentGame;
    bool websiteOpen;
    std::optional<std::string> readerGame;
    bool connected;
    RadarTone dot;
  };
  // Grey with nothing open and blue with only the website open. Accent for a game the radar does
  // not serve, or for a reader connected on the game. Orange when the reader is on another game or
  // disconnected.
  const Row rows[] = {
      {"website open, no game", std::nullopt, true, std::nullopt, false, RadarTone::blue},
      {"nothing open", std::nullopt, false, std::nullopt, false, RadarTone::grey},
      {"a game the radar does not serve", "thor", true, std::nullopt, false, RadarTone::accent},
      {"reader connected on the game", "golden-seth", true, "golden-seth", true, RadarTone::accent},
      {"reader on another game", "golden-seth", true, "egyptian-mythology", true, RadarTone::orange},
      {"reader not connected", "golden-seth", true, "golden-seth", false, RadarTone::orange},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CloudRadarPageInputs inputs;
    inputs.browser.currentGame = row.currentGame;
    inputs.browser.websiteOpen = row.websiteOpen;
    // In these rows a game window exists exactly when a game is shown.
    inputs.browser.hasGameWindow = row.currentGame.has_value();
    inputs.companion.game = row.readerGame;
    inputs.companion.connected = row.connected;
    EXPECT_EQ(CloudRadarPageModel::strip(inputs, false).dot, row.dot);
  }
}

TEST(CloudRadarPageModel, WordsTheStripAfterWhatIsOpen) {
  CloudRadarPageInputs inputs;
  auto strip = CloudRadarPageModel::strip(inputs, false);
  EXPECT_EQ(strip.title, "尚未開啟遊戲網站");
  EXPECT_EQ(strip.second->text, "開啟遊戲後自動辨識");
  EXPECT_EQ(strip.buttonTitle, "開啟遊戲");

  inputs.browser.websiteOpen = true;
  strip = CloudRadarPageModel::strip(inputs, false);
  EXPECT_EQ(strip.title, "遊戲網站已開啟");
  EXPECT_EQ(strip.buttonTitle, "前往網站");

  inputs.browser.hasGameWindow = true;
  // With a game window but no identified game, the strip says it is identifying the game and has
  // no second line.
  strip = CloudRadarPageModel::strip(inputs, true);
  EXPECT_EQ(strip.title, "正在辨識遊戲");
  EXPECT_FALSE(strip.second);
  EXPECT_EQ(strip.buttonTitle, "回遊戲");
  EXPECT_EQ(strip.buttonAccessibilityLabel, "回到遊戲");

  // Room A1 is not a machine number, yet the strip still names it. Only a disconnected reader
  // turns the line orange with the wait-for-sync text.
  test::playing(inputs, "A1");
  inputs.companion.connected = false;
  strip = CloudRadarPageModel::strip(inputs, true);
  EXPECT_EQ(strip.second->text, "機台待同步，回遊戲後更新");
  EXPECT_EQ(strip.second->tone, RadarTone::orange);
  inputs.companion.connected = true;
  strip = CloudRadarPageModel::strip(inputs, true);
  EXPECT_EQ(strip.second->text, "目前機台 #A1");
  EXPECT_EQ(strip.second->id, "radar-current-room");
}

TEST(CloudRadarPageModel, ShowsTheSwitchPanelForThisGamesSwitch) {
  auto inputs = test::readyInputs();
  // An idle switch shows no panel; a failed one shows a panel even without an approval.
  EXPECT_FALSE(stateOf(inputs).switchPanel);
  inputs.roomSwitch.phase = Phase::failed;
  EXPECT_TRUE(stateOf(inputs).switchPanel);
  // A completed switch shows only when its approval names the radar's own game, and then carries a
  // checkmark.
  inputs.roomSwitch.phase = Phase::completed;
  inputs.roomSwitch.approval = CloudRadarSwitchReading::Approval{"golden-seth", "3"};
  EXPECT_FALSE(stateOf(inputs).switchPanel);
  inputs.roomSwitch.approval->game = inputs.store.game;
  const auto panel = stateOf(inputs).switchPanel;
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->symbol, "checkmark.circle.fill");
  // In the uncertain phase, the check-game button appears only when there is a game window to go
  // back to.
  inputs.roomSwitch.phase = Phase::uncertain;
  EXPECT_FALSE(stateOf(inputs).switchPanel->showsCheckGame);
  inputs.browser.hasGameWindow = true;
  EXPECT_TRUE(stateOf(inputs).switchPanel->showsCheckGame);
}

TEST(CloudRadarPageModel, SummarisesTheMatchesAndTheCollectionTimes) {
  auto inputs = test::readyInputs(3, 3);
  // The matched figure is split from the rest of the sentence, and the total of 1234 appears
  // without digit grouping.
  inputs.store.page->total = 1234;
  auto summary = stateOf(inputs).summary;
  EXPECT_EQ(summary.matched, "3");
  EXPECT_EQ(summary.matchRest, "房符合 · 共 1234 房");
  ASSERT_TRUE(summary.collectedRange);
  EXPECT_TRUE(summary.collectedRange->starts_with("各房間採集時間 2023/11/1"));
  EXPECT_EQ(summary.overview->id, "cloud-recency-overview");
}

// An empty page or one of a first scan carries check times no rule examined: neither the line nor
// its badge may show, and a time beyond the calendar must not reach the formatter's output.
TEST(CloudRadarPageModel, ShowsCollectionTimesOnlyForAPageWithRoomsAndDatesItCanTell) {
  auto inputs = test::readyInputs();
  inputs.store.page = test::emptyPage();  // still carrying plausible check times
  EXPECT_FALSE(stateOf(inputs).summary.collectedRange);
  EXPECT_FALSE(stateOf(inputs).summary.overview);
  // The empty page now carries check times in the wrong order and out of range. The page is still
  // present, but neither the collected-range line nor the badge appears.
  inputs.store.page->firstCheckedAt = std::numeric_limits<std::int64_t>::max();
  inputs.store.page->lastCheckedAt = 0;
  auto summary = stateOf(inputs).summary;
  EXPECT_TRUE(summary.hasPage);
  EXPECT_FALSE(summary.collectedRange);
  EXPECT_FALSE(summary.overview);

  inputs = test::readyInputs();
  // A page with rooms but a first check time at the lowest int64 value also hides both.
  inputs.store.page->firstCheckedAt = std::numeric_limits<std::int64_t>::min();
  summary = stateOf(inputs).summary;
  EXPECT_FALSE(summary.collectedRange);
  EXPECT_FALSE(summary.overview);

  // radarDateText yields nothing for either int64 extreme or for times past year 9999, so such
  // values never reach the formatted text.
  EXPECT_FALSE(radarDateText(std::numeric_limits<std::int64_t>::max()));
  EXPECT_FALSE(radarDateText(std::numeric_limits<std::int64_t>::min()));
  EXPECT_FALSE(radarDateText(253'402'300'800'000));  // year 10000
  EXPECT_TRUE(radarDateText(1'700'000'000'000));
}

TEST(CloudRadarPageModel, WritesTheRoomCardForTheSelectedPeriod) {
  auto inputs = test::readyInputs(0, 0);
  inputs.store.page->total = 5;
  auto room = test::room("7");
  // 499.6875 / 512.5 = 0.975, shown with two decimals as 97.50%; the bet prints as 512.50.
  room.month = {512.5, 499.6875};  // 97.5 %
  room.today = {0, 0};
  inputs.store.page->rooms = {room};
  auto card = stateOf(inputs).rooms->cards.front();
  EXPECT_EQ(card.returnText, "97.50%");
  EXPECT_EQ(card.returnCaption, "近30天返還率");
  EXPECT_EQ(card.betText, "512.50");
  EXPECT_EQ(card.otherTitle, "今日返還率");
  EXPECT_EQ(card.otherText, "尚無資料");
  EXPECT_TRUE(card.otherMissing);
  EXPECT_TRUE(card.chooseEnabled);

  // Choosing today swaps the two figures. Today's missing ratio becomes the main text with no
  // percent, and the 30-day figure moves to the side.
  inputs.store.period = "today";
  card = stateOf(inputs).rooms->cards.front();
  EXPECT_EQ(card.returnText, "—");
  EXPECT_FALSE(card.percent);
  EXPECT_EQ(card.returnCaption, "今日返還率");
  EXPECT_EQ(card.otherTitle, "近 30 天返還率");
  EXPECT_EQ(card.otherText, "97.50%");
}

TEST(CloudRadarPageModel, EnablesChoosingOnlyForAnEligibleRoomWhileNoSwitchRuns) {
  auto inputs = test::readyInputs();
  inputs.store.confirmed = "1";
  auto cards = stateOf(inputs).rooms->cards;
  // The confirmed room gets the gold tint and the highlight; other rooms keep the accent tint.
  EXPECT_EQ(cards[0].chooseTint, JixColourKey::gold);
  EXPECT_TRUE(cards[0].highlighted);
  EXPECT_EQ(cards[1].chooseTint, JixColourKey::accent);
  EXPECT_FALSE(cards[1].highlighted);

  // A sent switch is busy while an uncertain one is not; choosing is disabled in both phases.
  for (const Phase phase : {Phase::sent, Phase::uncertain}) {
    inputs.roomSwitch.phase = phase;
    inputs.roomSwitch.busy = phase == Phase::sent;
    EXPECT_FALSE(stateOf(inputs).rooms->cards[1].chooseEnabled);
  }
  // With the switch reset, a room the store refuses is disabled and explained, while the others
  // stay enabled.
  inputs.roomSwitch = {};
  inputs.store.canSelectRoom = [](std::string_view number) { return number != "2"; };
  cards = stateOf(inputs).rooms->cards;
  EXPECT_TRUE(cards[0].chooseEnabled);
  EXPECT_FALSE(cards[1].chooseEnabled);
  EXPECT_EQ(cards[1].explanation.title, "等待更新");
}

TEST(CloudRadarPageModel, MarksTheSwitchTargetOfThisGameByItsNormalisedNumber) {
  auto inputs = test::readyInputs();
  inputs.roomSwitch.phase = Phase::preparing;
  inputs.roomSwitch.headline = "正在尋找機台 #2";
  // Approval number 0002 matches card "2" once leading zeros are dropped. The same number under
  // another game marks no card.
  inputs.roomSwitch.approval = CloudRadarSwitchReading::Approval{inputs.store.game, "0002"};
  auto cards = stateOf(inputs).rooms->cards;
  EXPECT_FALSE(cards[0].switchMark);
  ASSERT_TRUE(cards[1].switchMark);
  EXPECT_EQ(cards[1].switchMark->symbol, "arrow.left.arrow.right");
  inputs.roomSwitch.approval->game = "golden-seth";
  const auto other = stateOf(inputs);
  for (const auto& card : other.rooms->cards) EXPECT_FALSE(card.switchMark);
}

TEST(CloudRadarCountingNumber, EasesOutFromTheShownFigureToTheNewOneInAQuarterSecond) {
  struct Case {
    double elapsed;
    double shown;
  };
  // Ease-out: past half the time the number has gone well over half the way.
  for (const Case& c : {Case{-1, 90}, Case{0, 90}, Case{0.25, 100}, Case{1, 100}}) {
    // Before zero elapsed time the old figure holds; from 0.25 s on, the new figure shows.
    EXPECT_DOUBLE_EQ(CloudRadarCountingNumber::at(90, 100, c.elapsed), c.shown) << c.elapsed;
  }
  // Half the duration covers about 68.5% of the way in either direction: 90 to 100 gives 96.85,
  // and 100 to 90 gives 93.15.
  EXPECT_NEAR(CloudRadarCountingNumber::at(90, 100, 0.125), 96.85, 0.05);
  EXPECT_NEAR(CloudRadarCountingNumber::at(100, 90, 0.125), 93.15, 0.05);
  double previous = 90;
  // Fifteen frames at 60 per second span the quarter second. Each frame must be no lower than the
  // last and must never pass 100.
  for (int frame = 1; frame <= 15; ++frame) {
    const double shown = CloudRadarCountingNumber::at(90, 100, frame / 60.0);
    EXPECT_GE(shown, previous) << frame;
    EXPECT_LE(shown, 100) << frame;
    previous = shown;
  }
}

}  // namespace
}  // namespace jix::radar
