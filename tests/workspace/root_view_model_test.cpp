/*
 * Drives RootViewModel against a browser session fixture and a hand-driven scheduler, and checks
 * the state it derives for the root window. That state covers the preparing screen against the
 * workspace, the sidebar rows, the page chosen by select and the open* callbacks, the radar the
 * radar page shows, the settings text, and what the model pushes to the session's cloud radar. The
 * model sits in an optional, so a test can rebuild the session with makeSession and emplace a new
 * model on it. Work the model posts to the scheduler runs only when a test calls advanceMs.
 */
#include "workspace/root_view_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"

namespace jix {
namespace {

using strategy::JixStrategyGame;

class RootViewModelTest : public test::BrowserSessionTest {
 protected:
  // Builds the model on the fixture's session and scheduler with version "1.2.3" and build "45",
  // which the settings tests expect joined as "1.2.3 (45)".
  RootViewModelTest() { model_.emplace(session(), scheduler_, "1.2.3", "45"); }

  RootViewModel& model() { return *model_; }
  // The last visibility the model reported to the cloud radar.
  bool lastRadarVisibility() { return session().cloudRadar().radarVisible(); }

  // An optional so a test can destroy the model with reset, or emplace a fresh one after
  // makeSession replaces the session it refers to.
  std::optional<RootViewModel> model_;
};

// launch posts its preparation to the scheduler. Two calls before a turn still prepare once, and
// nothing is ready until advanceMs(0) runs the posted task.
TEST_F(RootViewModelTest, LaunchPreparesTheWorkspaceOnALaterTurnAndOnlyOnce) {
  profiles_.key = test::kProfileKey;
  EXPECT_FALSE(model().state().showsWorkspace);
  model().launch();
  model().launch();
  EXPECT_FALSE(session().memberWorkspaceReady());
  scheduler_.advanceMs(0);
  EXPECT_TRUE(session().memberWorkspaceReady());
  EXPECT_TRUE(model().state().showsWorkspace);
  // The slot companion ledger now keeps the profile's files.
  EXPECT_TRUE(session().companion().hasStorage());
}

TEST_F(RootViewModelTest, PreparingScreenShowsProgressUntilAMessageThenTheFailureWithRetry) {
  // Before any preparation attempt, the preparing screen shows progress and has no message.
  RootViewState state = model().state();
  EXPECT_FALSE(state.showsWorkspace);
  EXPECT_TRUE(state.preparing.showsProgress);
  EXPECT_FALSE(state.preparing.message);

  // The baccarat store refuses a profile key that is not 24 lowercase hex digits.
  profiles_.key = "not-a-profile-key";
  // retryPreparation works without a scheduler turn: the state read right after it already carries
  // the failure, and the message replaces the progress.
  model().retryPreparation();
  state = model().state();
  EXPECT_FALSE(state.showsWorkspace);
  EXPECT_FALSE(state.preparing.showsProgress);
  EXPECT_EQ(state.preparing.message, "百家樂紀錄尚未保存，請檢查儲存空間後重試。");

  // With a well-formed key, the same retry succeeds and the workspace takes over.
  profiles_.key = test::kProfileKey;
  model().retryPreparation();
  EXPECT_TRUE(model().state().showsWorkspace);
}

TEST_F(RootViewModelTest, AnOpenGameWindowKeepsTheWorkspaceWhileThePreparationIsNotReady) {
  // The open game window alone is enough: no preparation has run, yet the workspace is shown.
  access().setGameWindow(true);
  EXPECT_TRUE(model().state().showsWorkspace);
}

// The preparing screen stays built behind the workspace; its progress must not keep turning there.
TEST_F(RootViewModelTest, TheProgressTurnsOnlyWhileThePreparingScreenIsInFront) {
  // The preparing screen is in front at start, so its progress animates.
  EXPECT_TRUE(model().state().preparing.animatesProgress);

  profiles_.key = test::kProfileKey;
  model().retryPreparation();
  RootViewState state = model().state();
  // Once the workspace is in front, showsProgress stays true while animatesProgress goes false.
  // The hidden screen keeps its content but stops turning.
  ASSERT_TRUE(state.showsWorkspace);
  EXPECT_TRUE(state.preparing.showsProgress);
  EXPECT_FALSE(state.preparing.animatesProgress);

  // A game window keeps the workspace in front while the preparation fails.
  makeSession();
  // A fresh session and model start unprepared, so only the game window puts the workspace in
  // front here.
  model_.emplace(session(), scheduler_, "1.2.3", "45");
  access().setGameWindow(true);
  EXPECT_FALSE(model().state().preparing.animatesProgress);
  // The failure replaces the progress altogether.
  access().setGameWindow(false);
  // With the window closed and a refused key, the preparing screen is in front but holds a
  // message, so nothing animates.
  profiles_.key = "not-a-profile-key";
  model().retryPreparation();
  state = model().state();
  EXPECT_FALSE(state.showsWorkspace);
  EXPECT_FALSE(state.preparing.animatesProgress);
}

TEST_F(RootViewModelTest, SidebarListsThePagesInNavigationOrderWithDigitsOneToFive) {
  // Rows follow navigation order, not page-index order, and each row's shortcut digit is its
  // position in that order.
  const SidebarState sidebar = model().state().sidebar;
  std::vector<std::string> ids, titles, keys;
  for (const auto& row : sidebar.rows) {
    ids.push_back(row.id);
    titles.push_back(row.title);
    keys.push_back(row.shortcut);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"radar-tab", "strategy-tab", "browser-tab", "history-tab", "settings-tab"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"選房雷達", "打法", "遊戲", "我的戰報", "設定"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // shortcut maps a page index to its row's digit. Page 4 is the strategy page, the second row, so
  // "2". Page 1 is the game page, the third row, so "3". Index 5 has no page and gets an empty
  // string.
  EXPECT_EQ(RootViewModel::shortcut(4), "2");
  EXPECT_EQ(RootViewModel::shortcut(1), "3");
  EXPECT_EQ(RootViewModel::shortcut(5), "");
}

TEST_F(RootViewModelTest, SidebarTurnsCompactOnTheGamePageAndMarksTheSelectedRow) {
  struct Row {
    int page;
    bool compact;
    int width;
    int padding;
    std::string selected;
  };
  // Page indices are 0 radar, 1 game, 2 history, 3 settings and 4 strategy. Only the game page
  // turns the sidebar compact: 76 wide, padding 10, no heading. Every other page gets 188 wide
  // with padding 14.
  for (const Row& row :
       {Row{0, false, 188, 14, "radar-tab"}, Row{1, true, 76, 10, "browser-tab"}, Row{2, false, 188, 14, "history-tab"},
        Row{3, false, 188, 14, "settings-tab"}, Row{4, false, 188, 14, "strategy-tab"}}) {
    model().select(row.page);
    const SidebarState sidebar = model().state().sidebar;
    EXPECT_EQ(sidebar.compact, row.compact) << row.page;
    EXPECT_EQ(sidebar.showsHeading, !row.compact) << row.page;
    EXPECT_EQ(sidebar.width, row.width) << row.page;
    EXPECT_EQ(sidebar.padding, row.padding) << row.page;
    std::vector<std::string> selected;
    for (const auto& r : sidebar.rows) {
      if (r.selected) selected.push_back(r.id);
    }
    // Exactly one row is marked selected for each page.
    EXPECT_EQ(selected, std::vector<std::string>{row.selected}) << row.page;
  }
}

TEST_F(RootViewModelTest, SelectingTheStrategyPageClearsTheSymbolPanelEvenWhenAlreadyThere) {
  // openSymbols moves to the strategy page and flags the symbol panel. Selecting that same page
  // again still clears the flag.
  model().openSymbols();
  EXPECT_EQ(model().page(), RootViewModel::kStrategy);
  EXPECT_TRUE(model().state().strategyOpensSymbols);
  model().select(RootViewModel::kStrategy);
  EXPECT_FALSE(model().state().strategyOpensSymbols);
}

TEST_F(RootViewModelTest, SelectingTheSelectedPageRunsNoChangeHandler) {
  model().select(RootViewModel::kHistory);
  int notified = 0;
  int radarChanges = 0;
  auto connection = model().changed.connect([&] { ++notified; });
  auto radarConnection = session().cloudRadar().changed.connect([&] { ++radarChanges; });
  // Reselecting the current page returns early, so neither the model's changed signal nor the
  // cloud radar's fires.
  model().select(RootViewModel::kHistory);
  EXPECT_EQ(radarChanges, 0);
  EXPECT_EQ(notified, 0);
  // An index outside the five pages is ignored, and the page stays where it was.
  model().select(7);
  EXPECT_EQ(model().page(), RootViewModel::kHistory);
}

TEST_F(RootViewModelTest, EnteringTheRadarMovesTheCloudRadarToTheDetectedCloudGameOnce) {
  access().setDetectedGame("golden-seth");
  session().cloudRadar().setGame("egyptian-mythology");
  // The test passes through the game page first so that entering the radar is a real page change.
  model().select(RootViewModel::kGame);
  model().select(RootViewModel::kRadar);
  // Entering the radar replaces the radar's own game with the detected one and marks it visible.
  // Leaving for the game page reports it hidden.
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
  EXPECT_EQ(lastRadarVisibility(), true);

  model().select(RootViewModel::kGame);
  EXPECT_EQ(lastRadarVisibility(), false);
  // The radar is on the game already: entering again changes nothing of its filter.
  int radarChanges = 0;
  auto radarConnection = session().cloudRadar().changed.connect([&] { ++radarChanges; });
  // With the radar already on the detected game, re-entering emits no radar change.
  model().select(RootViewModel::kRadar);
  EXPECT_EQ(radarChanges, 0);
}

TEST_F(RootViewModelTest, StrategyOpenRadarKeepsTheFilterItJustApplied) {
  makeReady();
  access().setDetectedGame("golden-seth");
  model().select(RootViewModel::kStrategy);
  // openRadar applies the strategy game's own filter, here "egyptian-mythology" with period
  // "rolling30", and turns on browse mode. The detected "golden-seth" does not overwrite that
  // filter.
  model().openRadar(JixStrategyGame::seth1);
  EXPECT_EQ(model().page(), RootViewModel::kRadar);
  EXPECT_TRUE(model().browseSethRadar());
  EXPECT_EQ(session().cloudRadar().game(), "egyptian-mythology");
  EXPECT_EQ(session().cloudRadar().period(), "rolling30");
  EXPECT_EQ(lastRadarVisibility(), true);

  model().select(RootViewModel::kStrategy);
  // openTailRadar sets another game with the "today" period for seth2, also in browse mode.
  model().openTailRadar(JixStrategyGame::seth2);
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
  EXPECT_EQ(session().cloudRadar().period(), "today");
  EXPECT_TRUE(model().browseSethRadar());
}

TEST_F(RootViewModelTest, OpenRadarForAGameWithoutRoomFilterStillShowsTheCloudRadar) {
  access().setDetectedGame("T9-Baccarat");
  // baccarat has no room filter, so openRadar still lands on the cloud radar and offers a way back
  // to the detected game's own radar.
  model().openRadar(JixStrategyGame::baccarat);
  const RootViewState state = model().state();
  EXPECT_EQ(state.page, RootViewModel::kRadar);
  EXPECT_EQ(state.radar.destination, JixRadarDestination::cloud);
  EXPECT_TRUE(state.radar.offersBackToGameRadar);
  // backToGameRadar leaves browse mode: the T9 game's baccarat radar comes to the front, and the
  // cloud radar is reported hidden.
  model().backToGameRadar();
  EXPECT_EQ(model().state().radar.destination, JixRadarDestination::baccarat);
  EXPECT_EQ(lastRadarVisibility(), false);
}

TEST_F(RootViewModelTest, RadarPageChoosesTheRadarAndTheWayBack) {
  struct Row {
    const char* name;
    std::optional<std::string> game;
    bool browseSeth;
    JixRadarDestination destination;
    bool back;
  };
  // Without browse mode, the detected game picks its own radar: T9 gives baccarat and the RSG id
  // gives rsg, while no game, a cloud game or another id falls to the cloud radar. In browse mode
  // the cloud radar is shown, with a way back only when the detected game has a radar of its own.
  const Row rows[] = {
      {"no game", std::nullopt, false, JixRadarDestination::cloud, false},
      {"no game browsing", std::nullopt, true, JixRadarDestination::cloud, false},
      {"T9", "T9-Baccarat", false, JixRadarDestination::baccarat, false},
      {"DG browsing", "DG-Baccarat", true, JixRadarDestination::cloud, true},
      {"RSG", "PowerOfThor2", false, JixRadarDestination::rsg, false},
      {"RSG browsing", "GodsofWarThorVSSeth", true, JixRadarDestination::cloud, true},
      {"cloud game browsing", "egyptian-mythology", true, JixRadarDestination::cloud, false},
      {"other id browsing", "sl2602", true, JixRadarDestination::cloud, false},
  };
  for (const Row& row : rows) {
    access().setDetectedGame(row.game);
    // The model follows the session's changed signal, so each row announces its detected game by
    // emitting it.
    session().changed.emit();
    if (row.browseSeth) model().openSethRadar();
    const RadarPageState radar = model().state().radar;
    EXPECT_EQ(radar.destination, row.destination) << row.name;
    EXPECT_EQ(radar.offersBackToGameRadar, row.back) << row.name;
    EXPECT_EQ(radar.currentGame, row.game) << row.name;
    EXPECT_EQ(model().showsCloudRadar(), row.destination == JixRadarDestination::cloud) << row.name;
    // Leaves browse mode so that each row starts with it off.
    model().backToGameRadar();
  }
}

TEST_F(RootViewModelTest, ANewDetectedGameClearsTheBrowseModeOnEveryPage) {
  model().openSethRadar();
  ASSERT_TRUE(model().browseSethRadar());
  access().setDetectedGame("T9-Baccarat");
  // A change of detected game, announced through the session, clears browse mode whatever page is
  // in front.
  session().changed.emit();
  EXPECT_FALSE(model().browseSethRadar());
  EXPECT_EQ(lastRadarVisibility(), false);  // the baccarat radar is in front now
}

TEST_F(RootViewModelTest, LeavingTheRadarClearsTheBrowseModeAndOnlyTheHistoryPageKeepsItsGame) {
  model().openSethRadar();
  // Leaving the radar page for settings ends browse mode.
  model().select(RootViewModel::kSettings);
  EXPECT_FALSE(model().browseSethRadar());

  // openHistory carries a game to the history page. Moving to another page drops it, and selecting
  // history directly opens with no game.
  model().openHistory(JixStrategyGame::thor2);
  EXPECT_EQ(model().page(), RootViewModel::kHistory);
  EXPECT_EQ(model().state().historyGame, JixStrategyGame::thor2);
  model().select(RootViewModel::kStrategy);
  EXPECT_FALSE(model().state().historyGame);
  model().select(RootViewModel::kHistory);
  EXPECT_FALSE(model().state().historyGame);
}

TEST_F(RootViewModelTest, CallbacksMoveBetweenPagesAsTheirTableSays) {
  struct Row {
    const char* name;
    std::function<void(RootViewModel&)> call;
    int page;
    bool opensSymbols;
    bool simulation;
  };
  // openHome lands on the radar. openRsgPlans opens the strategy page and also requests the symbol
  // panel. openSimulation is the only call here that shows the simulation, and it does so on the
  // settings page.
  const Row rows[] = {
      {"openHome", [](RootViewModel& m) { m.openHome(); }, RootViewModel::kRadar, false, false},
      {"openPlans", [](RootViewModel& m) { m.openPlans(); }, RootViewModel::kStrategy, false, false},
      {"openSymbols", [](RootViewModel& m) { m.openSymbols(); }, RootViewModel::kStrategy, true, false},
      {"openRsgPlans", [](RootViewModel& m) { m.openRsgPlans(); }, RootViewModel::kStrategy, true, false},
      {"openGame", [](RootViewModel& m) { m.openGame(); }, RootViewModel::kGame, false, false},
      {"openRsgHistory", [](RootViewModel& m) { m.openRsgHistory(); }, RootViewModel::kHistory, false, false},
      {"openGameWebsite", [](RootViewModel& m) { m.openGameWebsite(); }, RootViewModel::kGame, false, false},
      {"openSimulation", [](RootViewModel& m) { m.openSimulation(); }, RootViewModel::kSettings, false, true},
  };
  // Each row starts on settings with no symbol request and the simulation closed, so the state
  // checked afterwards is only what the row's call sets.
  for (const Row& row : rows) {
    model().select(RootViewModel::kStrategy);  // clears the symbol-panel request
    model().select(RootViewModel::kSettings);
    model().closeSimulation();
    row.call(model());
    const RootViewState state = model().state();
    EXPECT_EQ(state.page, row.page) << row.name;
    EXPECT_EQ(state.strategyOpensSymbols, row.opensSymbols) << row.name;
    EXPECT_EQ(state.showsSimulation, row.simulation) << row.name;
  }
}

TEST_F(RootViewModelTest, ARefusedRoomSwitchLeavesTheUserOnTheRadar) {
  // A default-built approval acts as a refusal, and the page stays the radar.
  model().switchRoom(radar::JixRoomSwitchApproval{});
  EXPECT_EQ(model().page(), RootViewModel::kRadar);
}

TEST_F(RootViewModelTest, ClearConfirmationClearsOnlyWhenConfirmed) {
  makeReady();
  // Cancelling only hides the confirmation: no clearing starts and the session posts no message.
  model().requestClearWebsiteData();
  EXPECT_TRUE(model().state().showsClearConfirmation);
  model().cancelClearWebsiteData();
  EXPECT_FALSE(model().state().showsClearConfirmation);
  EXPECT_FALSE(session().message());

  model().requestClearWebsiteData();
  // Confirming hides the sheet at once. The clearing then runs on a scheduler turn, the engine has
  // to report it finished, and one more turn posts the message.
  model().confirmClearWebsiteData();
  EXPECT_FALSE(model().state().showsClearConfirmation);
  scheduler_.advanceMs(0);
  ASSERT_TRUE(engine_.finishClearWebsiteData());
  scheduler_.advanceMs(0);
  EXPECT_EQ(session().message(), "已清除這個 App 的網站登入資料。");
}

TEST_F(RootViewModelTest, SettingsDisableClearingWhileAGameWindowIsOpen) {
  // Clearing stays enabled until a game window is open.
  EXPECT_TRUE(model().state().settings.clearEnabled);
  access().setGameWindow(true);
  EXPECT_FALSE(model().state().settings.clearEnabled);
  EXPECT_EQ(model().state().settings.version, "1.2.3 (45)");
}

// The settings say where logins are kept as the engine said when the session had it make its store
// (its first web view, or a clearing), and the session's change lets the page show it.
TEST_F(RootViewModelTest, SettingsSayWhetherLoginsOutliveTheRun) {
  using platform::web::WebsiteDataKeeping;
  // Before any store is made, the note is the default one.
  EXPECT_EQ(model().state().settings.websiteNote, SettingsState::kWebsiteNote);
  struct Row {
    const char* name;
    WebsiteDataKeeping keeping;
    std::function<void()> makeStore;
    const char* note;
  };
  const Row rows[] = {
      {"a web view over usable folders", WebsiteDataKeeping::device, [this] { session().makeWebView(); },
       SettingsState::kWebsiteNote},
      {"a web view kept in memory", WebsiteDataKeeping::thisRun, [this] { session().makeWebView(); },
       SettingsState::kWebsiteNoteThisRun},
      {"a clearing kept in memory", WebsiteDataKeeping::thisRun, [this] { model().confirmClearWebsiteData(); },
       SettingsState::kWebsiteNoteThisRun},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The old model goes first because it refers to the session that makeSession replaces. The
    // engine's keeping is then set before any store exists.
    model_.reset();
    makeSession();
    model_.emplace(session(), scheduler_, "1.2.3", "45");
    engine_.setSharedWebsiteDataKeeping(row.keeping);
    int changes = 0;
    const auto counting = session().changed.connect([&] { ++changes; });
    // The note reflects what the engine reported when this call made the session's store.
    row.makeStore();
    EXPECT_EQ(model().state().settings.websiteNote, row.note);
    // Only the in-memory note is a change the page must hear about. On device the default note
    // stays, so no signal is required.
    if (row.keeping == WebsiteDataKeeping::thisRun) {
      EXPECT_GE(changes, 1) << "the page was not told";
    }
  }
}

TEST(RootViewModelVersion, EachPartFallsBackOnItsOwn) {
  // The version and the build fall back independently: an empty version gives "0.1.0" and an empty
  // build gives "9".
  EXPECT_EQ(RootViewModel::versionText("1.0", "7"), "1.0 (7)");
  EXPECT_EQ(RootViewModel::versionText("", "7"), "0.1.0 (7)");
  EXPECT_EQ(RootViewModel::versionText("1.0", ""), "1.0 (9)");
  EXPECT_EQ(RootViewModel::versionText("", ""), "0.1.0 (9)");
}

TEST_F(RootViewModelTest, AppearAndActivityReachTheCloudRadar) {
  // The radar starts inactive so the test can see appear switch it on. The radar page is in front
  // at start, so the radar is reported visible too.
  session().cloudRadar().setAppActive(false);
  model().appear(true);
  EXPECT_TRUE(session().cloudRadar().appActive());
  EXPECT_EQ(lastRadarVisibility(), true);
  model().setApplicationActive(false);
  EXPECT_FALSE(session().cloudRadar().appActive());
}

}  // namespace
}  // namespace jix
