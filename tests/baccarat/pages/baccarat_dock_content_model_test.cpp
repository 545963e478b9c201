/*
 * Exercises BaccaratDockContentModel over a fixture that supplies the store, the defaults and the
 * clock each model is built from. Several models over one fixture act as the dock and the radar
 * workbench. They share the road filter through a defaults key, and the candidate, the plan draft
 * and the guide strategy through the store, and each model announces redraws through its changed
 * signal. The candidate flow is pick, then candidateSheet, then confirmCandidate or
 * cancelCandidate, and a confirm rechecks that the picked table still holds.
 */
#include "baccarat/pages/baccarat_dock_content_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baccarat/pages/baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

class BaccaratDockContentModelTest : public testing::Test {
 protected:
  // Every panel made here reads the one fixture's store, defaults and clock, so two panels in a
  // test see each other's writes; inputs carries optional host hooks and the layout.
  std::unique_ptr<BaccaratDockContentModel> makePanel(BaccaratDockContentModel::Inputs inputs = {}) {
    return std::make_unique<BaccaratDockContentModel>(fixture.store(), fixture.defaults(), fixture.clock(),
                                                      std::move(inputs));
  }

  // A member of the test, so it is built before, and destroyed after, the panels each test body
  // makes.
  test::BaccaratPanelFixture fixture;
};

TEST_F(BaccaratDockContentModelTest, PagesOutsideTheRangeShowTheLivePageAndOnlyClockPagesTick) {
  struct Case {
    int page;
    int shown;
    bool ticks;
  };
  // Pages run from 0 to 4; -1 and 5 fall back to page 0, and only pages 2 and 4 do not tick. Page
  // 2 is the history page in the view tests.
  for (const Case& c : {Case{-1, 0, true}, Case{0, 0, true}, Case{1, 1, true}, Case{2, 2, false}, Case{3, 3, true},
                        Case{4, 4, false}, Case{5, 0, true}}) {
    EXPECT_EQ(BaccaratDockContentModel::resolvedPage(c.page), c.shown) << c.page;
    EXPECT_EQ(BaccaratDockContentModel::redrawsEverySecond(c.page), c.ticks) << c.page;
  }
}

// The stored text is read on construction. The text "sideways" is shown as all, with the first
// filter button (all) marked selected, and the last check shows that the panel left the stored
// text as it was.
TEST_F(BaccaratDockContentModelTest, TheStoredRoadFilterIsReadAndAnUnknownTextCountsAsAllWithoutBeingRewritten) {
  fixture.defaults().setString(BaccaratDockContentModel::kRoadFilterKey, "dragon");
  EXPECT_EQ(makePanel()->state().roadFilter(), BaccaratRoadFilter::dragon);
  fixture.defaults().setString(BaccaratDockContentModel::kRoadFilterKey, "sideways");
  auto panel = makePanel();
  EXPECT_EQ(panel->state().roadFilter(), BaccaratRoadFilter::all);
  const auto page = panel->radarPage();
  EXPECT_TRUE(page.filters.front().selected);
  EXPECT_EQ(page.filters.front().accessibilityValue, "已選擇");
  EXPECT_EQ(page.filters.front().id, "baccarat-filter-all");
  EXPECT_EQ(fixture.defaults().getString(BaccaratDockContentModel::kRoadFilterKey), "sideways");
}

// pick(16) followed by a confirm leaves feedback to clear. The filter is stored under its
// enumerator's spelling, and a fresh panel reading that key shows the same filter.
TEST_F(BaccaratDockContentModelTest, AFilterButtonStoresItsRawValueAndClearsTheFeedback) {
  ASSERT_TRUE(fixture.eightTables());
  auto panel = makePanel();
  panel->pick(16);
  panel->confirmCandidate();
  ASSERT_FALSE(panel->state().feedback.empty());
  panel->selectFilter(BaccaratRoadFilter::singleJump);
  EXPECT_TRUE(panel->state().feedback.empty());
  EXPECT_EQ(fixture.defaults().getString(BaccaratDockContentModel::kRoadFilterKey), "singleJump");
  EXPECT_EQ(makePanel()->state().roadFilter(), BaccaratRoadFilter::singleJump) << "shared by every panel";
}

// Table 11 is the workbench's priority under all, so a move to 15 after the dock's write shows
// that the workbench re-ranked its tables.
TEST_F(BaccaratDockContentModelTest, EveryOpenPanelFollowsTheStoredFilterAsItChanges) {
  ASSERT_TRUE(fixture.eightTables());
  auto dock = makePanel();
  auto workbench = makePanel();
  ASSERT_EQ(workbench->radarPage().priority->tableID, 11);
  int redraws = 0;
  // Kept in a local for the whole test, so every changed emission of the workbench is counted.
  const platform::Connection counting = workbench->changed.connect([&] { ++redraws; });

  dock->selectFilter(BaccaratRoadFilter::bankerHeavy);
  EXPECT_EQ(workbench->state().roadFilter(), BaccaratRoadFilter::bankerHeavy);
  EXPECT_EQ(redraws, 1) << "the other panel redraws once";
  const BaccaratRadarPageState followed = workbench->radarPage();
  EXPECT_TRUE(followed.filters[static_cast<std::size_t>(BaccaratRoadFilter::bankerHeavy)].selected);
  ASSERT_TRUE(followed.priority);
  EXPECT_EQ(followed.priority->tableID, 15) << "the priority follows the new filter's ranking";

  // Whatever writes the stored value is followed; a value that names no filter reads as all.
  fixture.defaults().setString(BaccaratDockContentModel::kRoadFilterKey, "sideways");
  // roadFilterRaw keeps the text as stored, while roadFilter() maps it to a filter.
  EXPECT_EQ(dock->state().roadFilterRaw, "sideways");
  EXPECT_EQ(workbench->state().roadFilter(), BaccaratRoadFilter::all);
  fixture.defaults().setString(BaccaratDockContentModel::kRoadFilterKey, "dragon");
  // Removing the key after a valid write also gives all, so a missing value reads the same as an
  // unknown one.
  fixture.defaults().remove(BaccaratDockContentModel::kRoadFilterKey);
  EXPECT_EQ(dock->state().roadFilter(), BaccaratRoadFilter::all);

  // A write that fails keeps the choice in the panel that made it.
  fixture.defaults().setFailsWrites(true);
  redraws = 0;
  // With writes failing, the dock holds dragon in its own state, but nothing reaches the defaults,
  // so the workbench stays at all and emits nothing.
  dock->selectFilter(BaccaratRoadFilter::dragon);
  EXPECT_EQ(dock->state().roadFilter(), BaccaratRoadFilter::dragon);
  EXPECT_EQ(workbench->state().roadFilter(), BaccaratRoadFilter::all);
  EXPECT_EQ(redraws, 0);

  // Another key changes nothing; a panel gone is not called.
  fixture.defaults().setFailsWrites(false);
  fixture.defaults().setString("jix.other", "dragon");
  EXPECT_EQ(redraws, 0);
  // After the reset, the write below must reach only the workbench.
  dock.reset();
  fixture.defaults().setString(BaccaratDockContentModel::kRoadFilterKey, "singleJump");
  EXPECT_EQ(workbench->state().roadFilter(), BaccaratRoadFilter::singleJump);
}

// Under all, table 11 leads with a four-round banker dragon, which the sheet's lines repeat.
// Confirming stores its ID and shows it in the live page's candidate status.
TEST_F(BaccaratDockContentModelTest, ACandidateIsConfirmedOnlyWhileWhatWasPickedStillHolds) {
  ASSERT_TRUE(fixture.eightTables());
  auto panel = makePanel();
  panel->pick(11);
  const auto sheet = panel->candidateSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "設為候選桌台？");
  EXPECT_EQ(sheet->confirmTitle, "確認候選");
  EXPECT_EQ(sheet->message,
            "11 桌 · 局號 1011\n長龍 4 局\n下一局觀察：莊\n最近連續 4 "
            "局莊，跟勢觀察。\n確認只儲存候選，請在遊戲內自行切桌。");
  panel->confirmCandidate();
  EXPECT_FALSE(panel->candidateSheet());
  EXPECT_EQ(panel->state().feedback, "候選 11 桌已儲存，請在遊戲內自行切桌。");
  EXPECT_EQ(fixture.store().confirmedCandidateID(), 11);
  EXPECT_EQ(panel->livePage().candidateStatus.confirmedTitle, "候選 11 桌");

  // The round moves on while the sheet is open: the pinned candidate no longer holds.
  panel->pick(13);
  // Table 13 is picked first and then its round is rewritten to 1113, so the confirm sees a round
  // other than the one the sheet showed and refuses, leaving 11 stored.
  ASSERT_TRUE(fixture.table(13, "1113", 101, {"banker", "player", "banker", "player"}));
  panel->confirmCandidate();
  EXPECT_EQ(panel->state().feedback, "牌局或牌型已更新，請重新確認。");
  EXPECT_EQ(fixture.store().confirmedCandidateID(), 11);

  // A table without a pattern under "all": the message has only its first and last lines.
  panel->pick(16);
  // Table 16 has no pattern, so the pattern, next-round and reason lines drop out, leaving the
  // table line and the closing line.
  EXPECT_EQ(panel->candidateSheet()->message, "16 桌 · 局號 1016\n確認只儲存候選，請在遊戲內自行切桌。");
  panel->cancelCandidate();
  EXPECT_FALSE(panel->candidateSheet());
  EXPECT_TRUE(panel->state().feedback.empty()) << "cancel keeps what the pick left";

  // While the store offers a table switch, the stored candidate is not what the user acts on.
  fixture.store().qaNavigate = [](const BaccaratRadarCandidate&) { return false; };
  // Any installed qaNavigate hook makes the status stop showing the confirmed candidate; clearing
  // the hook brings it back.
  EXPECT_FALSE(panel->livePage().candidateStatus.showsConfirmed);
  fixture.store().qaNavigate = nullptr;
  EXPECT_TRUE(panel->livePage().candidateStatus.showsConfirmed);

  // clearCandidate empties both the store's confirmed ID and the panel's feedback.
  panel->clearCandidate();
  EXPECT_FALSE(fixture.store().confirmedCandidateID());
  EXPECT_TRUE(panel->state().feedback.empty());
}

TEST_F(BaccaratDockContentModelTest, InStageSwitchModeAConfirmedPickStartsTheSwitchThroughTheSessionsHook) {
  ASSERT_TRUE(fixture.eightTables());
  // A test build following the H5 test client switches tables once the session installs its hook.
  bool navigate = true;
  int navigations = 0;
  fixture.store().qaNavigate = [&](const BaccaratRadarCandidate&) {
    ++navigations;
    return navigate;
  };
  // With the hook installed the store is in stage switch mode, and a confirmed pick then goes
  // through the hook.
  ASSERT_TRUE(fixture.store().qaStageSwitchMode());
  int started = 0;
  auto panel = makePanel({.didStartStageSwitch = [&] { ++started; }});
  // Kept to tell whether a confirm raised a new guide focus request.
  const auto focus = fixture.store().guideFocusRequest();

  // The fixture's default features are those of a test build, so the button uses the test wording.
  const auto button = BaccaratCandidateButtonState::forTable(fixture.store(), 11, false, fixture.clock().nowMs());
  EXPECT_EQ(button.title, "測試切桌");
  EXPECT_EQ(button.accessibilityHint, "確認後切換桌台。");
  panel->pick(11);
  ASSERT_TRUE(panel->candidateSheet());
  EXPECT_EQ(panel->candidateSheet()->title, "測試切換桌台？");
  EXPECT_EQ(panel->candidateSheet()->confirmTitle, "確認切桌");
  EXPECT_TRUE(panel->candidateSheet()->message.ends_with("無現金測試站：確認後切桌，不會下注。"));

  // A refused switch: the hook is called but returns false.
  navigate = false;
  panel->confirmCandidate();
  EXPECT_EQ(panel->state().feedback, "桌況或連線已更新，請重新確認。");
  EXPECT_EQ(started, 0);
  EXPECT_EQ(fixture.store().guideFocusRequest(), focus) << "no focus request for a refused switch";
  EXPECT_FALSE(panel->state().followed) << "a refused switch follows nothing";

  navigate = true;
  panel->pick(11);
  panel->confirmCandidate();
  EXPECT_TRUE(panel->state().feedback.empty());
  EXPECT_EQ(started, 1);
  EXPECT_NE(fixture.store().guideFocusRequest(), focus);
  // Two calls: the refused switch and the accepted one.
  EXPECT_EQ(navigations, 2);
  ASSERT_TRUE(panel->state().followed);
  EXPECT_TRUE(panel->state().followed->switched);
  EXPECT_EQ(panel->state().followed->candidate.tableID, 11);

  // The game moved to the table while the sheet was open: nothing to switch.
  panel->pick(13);
  // The heartbeat puts the game on table 13 after the pick, so the confirm finds nothing to switch
  // and does not call the hook again.
  ASSERT_TRUE(fixture.heartbeat(13));
  panel->confirmCandidate();
  EXPECT_EQ(panel->state().feedback, "遊戲目前就在 13 桌。");
  EXPECT_EQ(navigations, 2);
}

// The switch's wording comes from the store's features, which the application takes from the
// build: no panel can word a product build's switch as a test, whatever it was built with.
TEST(BaccaratDockContentModelWordingTest, TheSwitchIsWordedForTheBuildTheStoreRunsIn) {
  // Each case pairs the store's features and the fixture's client with the button title, sheet
  // title and closing line expected for that build.
  struct Case {
    const char* name;
    BaccaratStore::Features features;
    test::BaccaratPanelFixture::Client client;
    const char* button;
    const char* title;
    const char* closing;
  };
  for (const Case& c : {
           Case{"test build, H5 test client",
                {},
                test::BaccaratPanelFixture::Client::h5,
                "測試切桌",
                "測試切換桌台？",
                "無現金測試站：確認後切桌，不會下注。"},
           Case{"product build, legacy client",
                {.video = true, .legacy = true},
                test::BaccaratPanelFixture::Client::legacy,
                "切換此桌",
                "確認切換桌台？",
                "確認後切換桌台，不會下注。"},
       }) {
    SCOPED_TRACE(c.name);
    test::BaccaratPanelFixture fixture(c.features, c.client);
    ASSERT_TRUE(fixture.eightTables());
    // The hook accepts every switch, which puts both builds in stage switch mode.
    fixture.store().qaNavigate = [](const BaccaratRadarCandidate&) { return true; };
    ASSERT_TRUE(fixture.store().qaStageSwitchMode());
    // Built with empty inputs: no host hooks and the default layout.
    BaccaratDockContentModel panel(fixture.store(), fixture.defaults(), fixture.clock(), {});

    const BaccaratRadarPageState page = panel.radarPage();
    // The wording is checked on the priority card's candidate, on the first table card and on the
    // sheet.
    ASSERT_TRUE(page.priority && page.priority->candidate);
    EXPECT_EQ(page.priority->candidate->title, c.button);
    ASSERT_FALSE(page.cards.empty());
    EXPECT_EQ(page.cards.front().candidate.title, c.button);
    panel.pick(11);
    const auto sheet = panel.candidateSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, c.title);
    EXPECT_TRUE(sheet->message.ends_with(c.closing)) << sheet->message;
  }
}

// Table 18 has been silent too long for a pick, so no sheet opens and the feedback asks for a new
// choice.
TEST_F(BaccaratDockContentModelTest, APickThatCanNoLongerBeMadeSaysSo) {
  ASSERT_TRUE(fixture.eightTables());
  auto panel = makePanel();
  panel->pick(18);  // silent for 16 s
  EXPECT_FALSE(panel->candidateSheet());
  EXPECT_EQ(panel->state().feedback, "牌局已更新，請重新選擇。");
}

// Having no qaAcknowledge hook gives the same feedback as a hook that returns false; only a hook
// returning true gives the confirmation.
TEST_F(BaccaratDockContentModelTest, AcknowledgingWithoutAHookReportsThatTheTableMayHaveChanged) {
  auto panel = makePanel();
  panel->acknowledgeSwitch();
  EXPECT_EQ(panel->state().feedback, "桌號或連線已改變，請先回遊戲核對。");
  fixture.store().qaAcknowledge = [] { return true; };
  panel->acknowledgeSwitch();
  EXPECT_EQ(panel->state().feedback, "已核對，可以重新選桌。");
  fixture.store().qaAcknowledge = [] { return false; };
  panel->acknowledgeSwitch();
  EXPECT_EQ(panel->state().feedback, "桌號或連線已改變，請先回遊戲核對。");
}

// requestPage only forwards to the host's pageRequested hook. show() changes the page while the
// history limit and the open row persist.
TEST_F(BaccaratDockContentModelTest, PresentationStateSurvivesPageChanges) {
  auto panel = makePanel();
  int requested = -1;
  auto withHost = makePanel({.pageRequested = [&](int page) { requested = page; }});
  withHost->requestPage(4);
  EXPECT_EQ(requested, 4);
  panel->show(2);
  panel->showMoreHistory();
  panel->toggleHistoryRow("7:1001");
  panel->show(0);
  panel->show(2);
  // One showMoreHistory takes the limit to 200, and the limit outlives the trip to page 0.
  EXPECT_EQ(panel->state().historyLimit, 200);
  EXPECT_EQ(panel->state().expandedHistoryID, "7:1001");
  panel->toggleHistoryRow("7:1002");
  EXPECT_EQ(panel->state().expandedHistoryID, "7:1002") << "one row open at a time";
}

// setNarrowDock emits changed only when the flag actually changes. The filters take 6 columns when
// wide and 3 when narrow.
TEST_F(BaccaratDockContentModelTest, TheRadarPagesNarrowLayoutFollowsTheHostsWidthWhileThePanelLives) {
  ASSERT_TRUE(fixture.eightTables());
  auto panel = makePanel({.layout = {.showsRadarHeading = true, .compactTables = false, .narrowDock = false}});
  int changes = 0;
  auto connection = panel->changed.connect([&] { ++changes; });
  EXPECT_EQ(panel->radarPage().filterColumns, 6);
  panel->setNarrowDock(true);
  EXPECT_EQ(changes, 1);
  const auto narrow = panel->radarPage();
  EXPECT_EQ(narrow.filterColumns, 3);
  EXPECT_TRUE(narrow.layout.narrowDock) << "the priority header reads the layout from the page";
  panel->setNarrowDock(true);
  EXPECT_EQ(changes, 1) << "the same width again changes nothing";
  panel->setNarrowDock(false);
  EXPECT_EQ(panel->radarPage().filterColumns, 6);
  EXPECT_EQ(changes, 2);
}

TEST_F(BaccaratDockContentModelTest, TheStrategyPickedOnThePanelIsTheGuidesBeforeAPlanStarts) {
  auto panel = makePanel();
  // Picks the strategy the draft does not hold, so the checks cannot pass if the pick leaves the
  // draft alone.
  const auto picked = fixture.store().budgetDraft().strategy == JixBaccaratPlanStrategy::patterns
                          ? JixBaccaratPlanStrategy::shoe
                          : JixBaccaratPlanStrategy::patterns;
  // A single pick updates both the budget draft and the guide strategy in the store.
  panel->pickGuideStrategy(picked);
  EXPECT_EQ(fixture.store().budgetDraft().strategy, picked);
  EXPECT_EQ(fixture.store().guideStrategy(), picked);
  // Another model over the same store, as the next panel, starts from the published draft.
  EXPECT_EQ(makePanel()->planPanel().draft().strategy, picked);
}

TEST_F(BaccaratDockContentModelTest, TheGuidesStrategyPickChangesOnlyTheStrategyOfTheStoresCurrentDraft) {
  // Two panels over one store, as the dock and the radar workbench: the plan edited in one must
  // survive a strategy picked on the other's guide card, and each guide shows the store's pick.
  auto dock = makePanel();
  auto workbench = makePanel();
  const auto other = fixture.store().budgetDraft().strategy == JixBaccaratPlanStrategy::patterns
                         ? JixBaccaratPlanStrategy::shoe
                         : JixBaccaratPlanStrategy::patterns;
  // The workbench edits its plan; the checks below find these values still in the store's draft
  // after the dock's pick.
  workbench->planPanel().edit([](JixBaccaratBudgetDraft& draft) {
    draft.target = "123.45";
    draft.capital = "900";
  });
  dock->pickGuideStrategy(other);
  EXPECT_EQ(fixture.store().budgetDraft().strategy, other);
  EXPECT_EQ(fixture.store().budgetDraft().target, "123.45") << "the other panel's plan is kept";
  EXPECT_EQ(fixture.store().budgetDraft().capital, "900");
  EXPECT_EQ(workbench->livePage().guide.selectedStrategy, other) << "the guide shows the store's strategy";

  // A pick always reaches the store, even of the strategy this panel's own copy already held.
  const auto first =
      other == JixBaccaratPlanStrategy::patterns ? JixBaccaratPlanStrategy::shoe : JixBaccaratPlanStrategy::patterns;
  workbench->pickGuideStrategy(first);
  EXPECT_EQ(fixture.store().budgetDraft().strategy, first);
  dock->pickGuideStrategy(other);
  EXPECT_EQ(fixture.store().budgetDraft().strategy, other);
  EXPECT_EQ(fixture.store().budgetDraft().target, "123.45");
}

}  // namespace
}  // namespace jix::baccarat
