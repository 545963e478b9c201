/*
 * Tests the companion dock in two layers. CompanionDockModel is a set of static functions that map
 * a CompanionDockFacts value to header text, status colour, tabs, body content, page fallback, the
 * dashboard room and the cloud radar update. CompanionDockController gathers those facts from a
 * live browser session and drives ticks, page selection and radar visibility. The slotFacts and
 * baccaratFacts helpers build a base page, and each table case copies one and applies a small
 * adjust function. Controller tests run on the BrowserSessionTest fixture and replace the
 * controller's callbacks to record what it calls.
 */
#include "workspace/companion_dock_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "support/room_switches.hpp"

namespace jix::slots {
namespace {

// Base for slot cases: active, connected, ledger ready, ready phase and the cloud room
// destination. Left unadjusted, this yields the plain connected status string seen in several rows
// below.
CompanionDockFacts slotFacts(std::string game = "golden-seth") {
  CompanionDockFacts facts;
  facts.detectedGame = game;
  facts.isActive = true;
  facts.companionGame = true;
  facts.companionTitle = "戰神賽特 2";
  facts.roomDestination = JixDockRoomDestination::cloud;
  facts.snapshot.game = game;
  facts.snapshot.connected = true;
  facts.snapshot.ledgerReady = true;
  facts.snapshot.phase = JixCycleVisualPhase::ready;
  return facts;
}

// Only the detected game and platform title are set, so without adjustments the header reports
// that no table has been entered yet.
CompanionDockFacts baccaratFacts(std::string game = "T9-Baccarat") {
  CompanionDockFacts facts;
  facts.detectedGame = game;
  facts.isActive = true;
  facts.baccaratPlatformTitle = "T9 百家樂";
  return facts;
}

TEST(CompanionDockModelTest, HeaderStatusTakesTheFirstRuleThatApplies) {
  struct Case {
    const char* name;
    CompanionDockFacts facts;
    void (*adjust)(CompanionDockFacts&);
    std::string status;
  };
  const auto none = [](CompanionDockFacts&) {};
  // Most rows set facts for two rules at once so that one must win. For example, the T9 switch
  // headline beats the busy slot switch, and a PowerOfThor page counts its own rsg save failure
  // but not a companion save failure.
  const std::vector<Case> cases = {
      {"no game, detecting", {}, [](CompanionDockFacts& f) { f.detectingGame = true; }, "正在辨識遊戲"},
      {"no game, idle", {}, none, "開啟遊戲後自動辨識"},
      {"baccarat without a table", baccaratFacts(), none, "請進入百家樂牌桌"},
      {"baccarat connected", baccaratFacts(),
       [](CompanionDockFacts& f) {
         // The comma operator lets one statement set several fields. Here the baccarat status text
         // is shown once a table exists and the connection is up.
         f.baccaratHasTable = true, f.baccaratConnected = true, f.baccaratStatusText = "同步中";
       },
       "同步中"},
      {"t9 table lost", baccaratFacts(),
       [](CompanionDockFacts& f) { f.baccaratHasTable = true, f.baccaratPlatformT9 = true; },
       "牌桌同步中・正在嘗試重連"},
      {"dg table lost", baccaratFacts("DG-Baccarat"), [](CompanionDockFacts& f) { f.baccaratHasTable = true; },
       "連線暫停・等待遊戲資料"},
      {"t9 switch before the slot switch", slotFacts(),
       [](CompanionDockFacts& f) {
         // Both switches are busy, and the T9 headline is expected, so the T9 switch is checked
         // ahead of the slot switch.
         f.t9SwitchBusy = true, f.t9SwitchHeadline = "正在核對 7 桌";
         f.roomSwitchBusy = true, f.roomSwitchIdle = false, f.roomSwitchHeadline = "正在切換";
       },
       "正在核對 7 桌"},
      {"uncertain slot switch keeps its headline", slotFacts(),
       [](CompanionDockFacts& f) {
         // The switch is uncertain rather than busy, yet with idle cleared its headline still
         // becomes the status.
         f.roomSwitchUncertain = true, f.roomSwitchIdle = false, f.roomSwitchHeadline = "待確認";
       },
       "待確認"},
      {"rsg ledger cannot save", slotFacts("PowerOfThor"),
       [](CompanionDockFacts& f) { f.companionGame = false, f.rsgGame = true, f.rsgSaveFailed = true; }, "紀錄未儲存"},
      {"companion failure of an rsg game is not its own", slotFacts("PowerOfThor"),
       [](CompanionDockFacts& f) { f.companionGame = false, f.rsgGame = true, f.companionSaveFailed = true; },
       "已連線，等待開始"},
      {"symbol warning", slotFacts(),
       [](CompanionDockFacts& f) { f.symbolTitle = "戰神賽特 2", f.symbolDockWarning = "圖案設定無法讀取"; },
       "圖案設定無法讀取"},
      {"previous game blocks", slotFacts(),
       [](CompanionDockFacts& f) {
         // Review phase plus a blocking previous game yields the previous-game message instead of
         // the current-round review text.
         f.snapshot.phase = JixCycleVisualPhase::review, f.previousReviewBlocksCurrent = true;
         // The unresolved count of 2 adds no suffix here, matching the 'review without suffix'
         // row: review headlines do not take the count.
         f.currentIncompleteCount = 2;
       },
       "前一遊戲待核對 · 紀錄暫停"},
      {"review with a board conflict", slotFacts(),
       [](CompanionDockFacts& f) { f.snapshot.phase = JixCycleVisualPhase::review, f.symbolBoardConflict = true; },
       "本輪待核對 · 圖案提醒暫停"},
      {"review with an alert", slotFacts(),
       [](CompanionDockFacts& f) { f.snapshot.phase = JixCycleVisualPhase::review, f.symbolAlertDetail = "三個寶石"; },
       "本輪待核對 · 圖案達標"},
      {"review without suffix", slotFacts(),
       [](CompanionDockFacts& f) { f.snapshot.phase = JixCycleVisualPhase::review, f.currentIncompleteCount = 2; },
       "本輪待核對"},
      {"board conflict", slotFacts(), [](CompanionDockFacts& f) { f.symbolBoardConflict = true; },
       "盤面待核對 · 圖案提醒暫停"},
      {"alert while ledger waits", slotFacts(),
       [](CompanionDockFacts& f) { f.symbolAlertDetail = "三個寶石", f.snapshot.ledgerReady = false; },
       "圖案達標 · 三個寶石 · 紀錄待連線"},
      {"alert on an inactive page is ignored", slotFacts(),
       [](CompanionDockFacts& f) { f.symbolAlertDetail = "三個寶石", f.isActive = false; }, "已連線，等待開始"},
      {"offline with a fresh symbol status", slotFacts(),
       [](CompanionDockFacts& f) {
         // A fresh symbol status takes precedence over the plain offline message and still gets
         // the ledger-waiting suffix.
         f.snapshot.connected = false, f.symbolCompactStatus = "圖案自動偵測中", f.symbolFresh = true;
       },
       "圖案自動偵測中 · 紀錄待連線"},
      {"offline, unsupported", slotFacts(),
       [](CompanionDockFacts& f) { f.snapshot.connected = false, f.snapshot.phase = JixCycleVisualPhase::unsupported; },
       "此版本尚未支援"},
      {"offline", slotFacts(), [](CompanionDockFacts& f) { f.snapshot.connected = false; }, "已辨識・等待遊戲資料"},
      {"ledger waits", slotFacts(), [](CompanionDockFacts& f) { f.snapshot.ledgerReady = false; },
       "畫面已同步・紀錄待連線"},
      {"plan notice", slotFacts(),
       [](CompanionDockFacts& f) {
         // A matching strategy notice outranks the symbol status set on the next line.
         f.strategyMatches = true, f.strategyNotice = true, f.strategyHeadline = "留意";
         // This symbol status is set only to be outranked by the strategy notice above.
         f.symbolCompactStatus = "圖案自動偵測中";
       },
       "留意"},
      {"symbol status, two unresolved", slotFacts(),
       [](CompanionDockFacts& f) { f.symbolCompactStatus = "圖案自動偵測中", f.currentIncompleteCount = 2; },
       "圖案自動偵測中 · 2 筆待核對"},
      {"other game unresolved", slotFacts(), [](CompanionDockFacts& f) { f.otherIncompleteCount = 3; },
       "已連線，等待開始 · 其他遊戲待核對"},
      {"switch headline also takes the suffix", slotFacts(),
       [](CompanionDockFacts& f) {
         // Unlike review headlines, the switch headline gets the unresolved-count suffix, traced
         // as headline, middle dot, count.
         f.roomSwitchBusy = true, f.roomSwitchIdle = false, f.roomSwitchHeadline = "正在切換";
         // With one unresolved round, the expected status ends in the '1 筆待核對' suffix.
         f.currentIncompleteCount = 1;
       },
       "正在切換 · 1 筆待核對"},
  };
  for (const auto& c : cases) {
    // Each case copies its base facts before adjusting them, so the const table is never modified.
    auto facts = c.facts;
    c.adjust(facts);
    EXPECT_EQ(CompanionDockModel::headerStatus(facts), c.status) << c.name;
  }
}

TEST(CompanionDockModelTest, HeaderTitleButtonsAndColourFollowTheGame) {
  auto idle = CompanionDockModel::header({});
  EXPECT_EQ(idle.title, "JIX");
  EXPECT_TRUE(idle.showsQuickStrategy);
  EXPECT_FALSE(idle.showsGuideStop);
  EXPECT_EQ(idle.toggleLabel, "展開輔助列");
  CompanionDockFacts detecting;
  detecting.detectingGame = true;
  EXPECT_EQ(CompanionDockModel::header(detecting).title, "辨識遊戲中");

  auto baccarat = baccaratFacts();
  baccarat.baccaratGuideOrPlan = true;
  baccarat.expanded = true;
  const auto baccaratHeader = CompanionDockModel::header(baccarat);
  EXPECT_EQ(baccaratHeader.title, "T9 百家樂");
  EXPECT_FALSE(baccaratHeader.showsQuickStrategy);
  EXPECT_TRUE(baccaratHeader.showsGuideStop);
  EXPECT_EQ(baccaratHeader.toggleLabel, "收合輔助列");
  EXPECT_EQ(baccaratHeader.chevron, "chevron.down");

  auto slot = slotFacts();
  slot.snapshot.room = "1024";
  // With side set, the room number is expected outside the title row and prefixed with '#'.
  slot.side = true;
  const auto slotHeader = CompanionDockModel::header(slot);
  EXPECT_EQ(slotHeader.title, "戰神賽特 2");
  EXPECT_EQ(slotHeader.roomNumber, "#1024");
  EXPECT_FALSE(slotHeader.roomInTitleRow);
  EXPECT_FALSE(slotHeader.logoGame);

  auto notice = slotFacts();
  notice.strategyMatches = true;
  notice.strategyNotice = true;
  // Colour precedence traced over three steps. A matching strategy notice gives orange. Losing the
  // connection drops to secondary even with the notice still set. A busy room switch then
  // overrides both with gold.
  EXPECT_EQ(CompanionDockModel::statusColour(notice), CompanionStatusColour::orange);
  notice.snapshot.connected = false;
  EXPECT_EQ(CompanionDockModel::statusColour(notice), CompanionStatusColour::secondary);
  notice.roomSwitchBusy = true;
  EXPECT_EQ(CompanionDockModel::statusColour(notice), CompanionStatusColour::gold);
}

TEST(CompanionDockModelTest, AnActiveAlertShowsTheBadgeAndJoinsTheToggleValueOnce) {
  auto facts = slotFacts();
  facts.symbolAlertDetail = "三個寶石";
  auto header = CompanionDockModel::header(facts);
  EXPECT_TRUE(header.showsAlertBadge);
  EXPECT_EQ(header.statusColour, CompanionStatusColour::gold);
  EXPECT_EQ(header.toggleValue, header.status);  // the status already names the detail

  facts.snapshot.phase = JixCycleVisualPhase::review;
  header = CompanionDockModel::header(facts);
  // In review the status no longer names the alert detail, so the toggle value appends the alert
  // text after a full-width semicolon.
  EXPECT_EQ(header.toggleValue, "本輪待核對 · 圖案達標；圖案達標，三個寶石");

  // An inactive page drops the badge and the gold colour, and the toggle value falls back to the
  // status alone.
  facts.isActive = false;
  header = CompanionDockModel::header(facts);
  EXPECT_FALSE(header.showsAlertBadge);
  EXPECT_EQ(header.statusColour, CompanionStatusColour::secondary);
  EXPECT_EQ(header.toggleValue, header.status);
}

TEST(CompanionDockModelTest, SwitchRowsShowOnlyForTheirGameOrWhileUnderWay) {
  auto facts = slotFacts();
  // An idle switch produces no row.
  EXPECT_FALSE(CompanionDockModel::header(facts).roomSwitchRow);
  facts.roomSwitchIdle = false;
  facts.roomSwitchCompleted = true;
  facts.roomSwitchDetail = "已在 88 號機";
  facts.roomSwitchApprovalGame = "egyptian-mythology";
  // A completed switch is hidden while its approval game differs from the detected game. Matching
  // it to golden-seth shows a checkmark row with the detail text.
  EXPECT_FALSE(CompanionDockModel::header(facts).roomSwitchRow);
  facts.roomSwitchApprovalGame = "golden-seth";
  EXPECT_EQ(CompanionDockModel::header(facts).roomSwitchRow,
            (CompanionSwitchRow{.spinner = false, .icon = "checkmark.circle.fill", .text = "已在 88 號機"}));

  facts.t9SwitchStatusVisible = true;
  facts.t9SwitchHeadline = "已切到 7 桌";
  facts.t9SwitchDetail = "完成";
  EXPECT_FALSE(CompanionDockModel::header(facts).t9SwitchRow);  // finished, and not a baccarat game
  // Once busy, the T9 row shows even on a slot game, with a spinner, no icon, and headline and
  // detail joined by a middle dot.
  facts.t9SwitchBusy = true;
  EXPECT_EQ(CompanionDockModel::header(facts).t9SwitchRow,
            (CompanionSwitchRow{.spinner = true, .icon = {}, .text = "已切到 7 桌 · 完成"}));
}

TEST(CompanionDockModelTest, TabsAndPagesFollowTheKindOfGame) {
  auto slot = slotFacts();
  slot.expanded = true;
  slot.page = 1;
  // Slot games get four tabs. Page 1 is the rooms tab, whose content is chosen by roomDestination;
  // cloud leads to the cloud rooms list.
  auto body = CompanionDockModel::body(slot, 600);
  ASSERT_EQ(body.tabs.size(), 4U);
  EXPECT_EQ(body.tabs[1].title, "選房");
  EXPECT_EQ(body.tabs[3].title, "打法");
  EXPECT_TRUE(body.tabs[1].selected);
  EXPECT_EQ(body.tabs[1].id, "game-dock-tab-1");
  EXPECT_EQ(body.content, CompanionDockContent::cloudRooms);

  struct Route {
    JixDockRoomDestination destination;
    CompanionDockContent content;
  };
  // Changing only the destination swaps what the rooms tab shows.
  for (const auto& route : {Route{JixDockRoomDestination::rsg, CompanionDockContent::rsgNotice},
                            Route{JixDockRoomDestination::waiting, CompanionDockContent::roomsWaiting},
                            Route{JixDockRoomDestination::unsupported, CompanionDockContent::roomsUnsupported}}) {
    slot.roomDestination = route.destination;
    EXPECT_EQ(CompanionDockModel::body(slot, 600).content, route.content);
  }
  // For a slot game, pages 3, 4 and 9 all map to the plans content, so page numbers past the last
  // tab do not fail.
  for (const auto& [page, content] :
       {std::pair{0, CompanionDockContent::live}, std::pair{2, CompanionDockContent::history},
        std::pair{3, CompanionDockContent::plans}, std::pair{4, CompanionDockContent::plans},
        std::pair{9, CompanionDockContent::plans}}) {
    slot.page = page;
    EXPECT_EQ(CompanionDockModel::body(slot, 600).content, content) << page;
  }

  auto dg = baccaratFacts("DG-Baccarat");
  dg.expanded = true;
  dg.page = 4;
  body = CompanionDockModel::body(dg, 900);
  // Baccarat games add a fifth tab, and page 4 routes the body to the baccarat content.
  ASSERT_EQ(body.tabs.size(), 5U);
  EXPECT_EQ(body.tabs[4].title, "計畫");
  EXPECT_EQ(body.content, CompanionDockContent::baccarat);
  // The content height stays at or below 240 even with 900 passed as the second argument.
  EXPECT_LE(body.contentHeight, 240);

  dg.expanded = false;
  // A collapsed dock returns no tabs at all.
  EXPECT_TRUE(CompanionDockModel::body(dg, 900).tabs.empty());
}

TEST(CompanionDockModelTest, TheFifthTabFallsBackWhenASlotGameReplacesBaccarat) {
  // Page 4 is the fifth tab, which only the baccarat case above has. A change to a slot game or to
  // no game returns to page 0, while a baccarat game or a lower page keeps the current page.
  EXPECT_EQ(CompanionDockModel::pageAfterGameChange(4, "golden-seth"), 0);
  EXPECT_EQ(CompanionDockModel::pageAfterGameChange(4, std::nullopt), 0);
  EXPECT_EQ(CompanionDockModel::pageAfterGameChange(4, "MT-Baccarat"), 4);
  EXPECT_EQ(CompanionDockModel::pageAfterGameChange(3, "golden-seth"), 3);
}

TEST(CompanionDockModelTest, TheDashboardNamesTheRadarsConfirmedRoomOnlyForTheGameInViewWhileCurrent) {
  auto facts = slotFacts();
  facts.radarGame = "golden-seth";
  facts.radarConfirmed = "1234";
  // The confirmed room is returned when the radar's game matches the game in view and the radar
  // page is current.
  EXPECT_EQ(CompanionDockModel::dashboardCandidate(facts), "1234");

  struct Case {
    const char* name;
    void (*adjust)(CompanionDockFacts&);
  };
  for (const Case& c : {
           Case{"no room confirmed", [](CompanionDockFacts& f) { f.radarConfirmed.reset(); }},
           Case{"radar on another game", [](CompanionDockFacts& f) { f.radarGame = "egyptian-mythology"; }},
           Case{"radar page stale", [](CompanionDockFacts& f) { f.radarStale = true; }},
           Case{"no game in view",
                [](CompanionDockFacts& f) {
                  // Both the detected and the snapshot game are cleared, so neither can serve as
                  // the game in view.
                  f.detectedGame.reset();
                  f.snapshot.game.reset();
                  f.radarGame.clear();
                }},
       }) {
    // Each case breaks one condition on a copy of the passing facts.
    auto changed = facts;
    c.adjust(changed);
    EXPECT_EQ(CompanionDockModel::dashboardCandidate(changed), std::nullopt) << c.name;
  }
}

TEST(CompanionDockModelTest, TheRadarFollowsOnlyTheDocksOwnCloudRoomsTab) {
  auto facts = slotFacts();
  facts.expanded = true;
  facts.page = 1;
  // The dock shows its own cloud rooms tab while the radar is on another game, so the update asks
  // to align the radar to the detected game. Once the radar is on that game, alignGame is empty
  // but visibility still holds.
  EXPECT_EQ(CompanionDockModel::cloudUpdate(facts, "egyptian-mythology"),
            (CompanionDockCloudUpdate{.alignGame = "golden-seth", .dockRadarVisible = true}));
  EXPECT_EQ(CompanionDockModel::cloudUpdate(facts, "golden-seth"),
            (CompanionDockCloudUpdate{.alignGame = std::nullopt, .dockRadarVisible = true}));
  using Change = void (*)(CompanionDockFacts&);
  for (Change hidden :
       {Change{[](CompanionDockFacts& f) { f.expanded = false; }}, Change{[](CompanionDockFacts& f) { f.page = 2; }},
        Change{[](CompanionDockFacts& f) { f.isActive = false; }},
        Change{[](CompanionDockFacts& f) { f.roomDestination = JixDockRoomDestination::rsg; }}}) {
    auto changed = facts;
    hidden(changed);
    // Collapsing, leaving page 1, an inactive page or a non-cloud destination each yields the
    // default update: no alignment and not visible.
    EXPECT_EQ(CompanionDockModel::cloudUpdate(changed, "egyptian-mythology"), CompanionDockCloudUpdate{});
  }
}

// The fixture swaps out the controller's callbacks. Recovery ticks are logged with their gate flag
// and answer with recoveryStarts_, reader refreshes are counted, and refreshing is always allowed.
class CompanionDockControllerTest : public test::BrowserSessionTest {
 protected:
  // Initialised from the base fixture's session; base-class subobjects are constructed before this
  // member.
  CompanionDockController dock_{session()};
  std::vector<bool> recoveries_;
  int refreshes_ = 0;
  bool recoveryStarts_ = false;

  void SetUp() override {
    dock_.qaT9RecoveryTick = [this](bool active) {
      recoveries_.push_back(active);
      return recoveryStarts_;
    };
    dock_.canRefreshReader = [] { return true; };
    dock_.refreshReader = [this] { ++refreshes_; };
  }
};

TEST_F(CompanionDockControllerTest, EveryTickRunsTheRecoveryStepWithTheT9Gate) {
  access().setDetectedGame("T9-Baccarat");
  // Without a recognised table source the reconnect policy never asks for a refresh.
  dock_.tick(1'000, true);
  // The second tick argument reaches the recovery step unchanged, as the true here and the false
  // after the next tick show.
  EXPECT_EQ(recoveries_, std::vector<bool>{true});
  EXPECT_EQ(refreshes_, 0);
  dock_.tick(1'000, false);
  EXPECT_EQ(recoveries_.back(), false);
}

TEST_F(CompanionDockControllerTest, AStartedRecoveryOwnsTheSecond) {
  access().setDetectedGame("T9-Baccarat");
  recoveryStarts_ = true;
  // When the recovery step reports that it started, the tick leaves the reconnect policy equal to
  // this copy and does not refresh the reader.
  const auto before = dock_.reconnectPolicy();
  dock_.tick(10'000, true);
  EXPECT_EQ(dock_.reconnectPolicy(), before);
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(CompanionDockControllerTest, AGameChangeLeavesTheBaccaratPlanTab) {
  access().setDetectedGame("T9-Baccarat");
  // Each setDetectedGame is followed by detectedGameChanged, which is the call under test for the
  // page fallback.
  dock_.detectedGameChanged();
  dock_.selectPage(4);
  access().setDetectedGame("golden-seth");
  dock_.detectedGameChanged();
  EXPECT_EQ(dock_.page(), 0);
  const auto facts = dock_.facts(true, false, true);
  EXPECT_EQ(facts.snapshot.game, "golden-seth");
  EXPECT_EQ(facts.roomDestination, JixDockRoomDestination::cloud);
  EXPECT_TRUE(facts.companionGame);
}

TEST_F(CompanionDockControllerTest, AGuideFocusRequestReturnsToTheFirstPageOnce) {
  access().setDetectedGame("DG-Baccarat");
  dock_.detectedGameChanged();
  dock_.selectPage(3);
  EXPECT_FALSE(dock_.guideFocusRequested());
  EXPECT_EQ(dock_.page(), 3);
  // A guide focus request from the baccarat state jumps to page 0. It reads as pending until the
  // next page selection clears it.
  session().baccarat().requestGuideFocus();
  EXPECT_TRUE(dock_.guideFocusRequested());
  EXPECT_EQ(dock_.page(), 0);
  dock_.selectPage(2);
  EXPECT_FALSE(dock_.guideFocusRequested());
  EXPECT_EQ(dock_.page(), 2);
}

TEST_F(CompanionDockControllerTest, TheRoomsTabMovesTheCloudRadarToTheDetectedGame) {
  access().setDetectedGame("golden-seth");
  std::vector<bool> visible;
  dock_.setDockRadarVisible = [&](bool shown) { visible.push_back(shown); };
  dock_.selectPage(1);
  dock_.updateDockCloud(true, true);
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
  dock_.updateDockCloud(true, false);
  dock_.disappeared();
  // The log shows true when shown, false when hidden, and another false from disappeared. The
  // radar keeps the game it was moved to after the dock hides.
  EXPECT_EQ(visible, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
}

TEST_F(CompanionDockControllerTest, TheSwitchRowShowsTheSwitchStoresHeadlineDetailAndGame) {
  auto& roomSwitch = session().roomSwitch();
  // driveTo moves the room switch store into the preparing phase at the fixture clock's time. The
  // facts then carry that store's headline, detail and approval game.
  ASSERT_TRUE(test::RoomSwitches::driveTo(roomSwitch, radar::JixRoomSwitchStore::Phase::preparing, clock_.nowMs()));
  const auto facts = dock_.facts(true, false, true);
  EXPECT_TRUE(facts.roomSwitchBusy);
  EXPECT_EQ(facts.roomSwitchHeadline, "正在尋找機台 #42");
  EXPECT_EQ(facts.roomSwitchDetail, "由 JIX 操作遊戲原本的換機入口。");
  EXPECT_EQ(facts.roomSwitchApprovalGame, "golden-seth");
}

}  // namespace
}  // namespace jix::slots
