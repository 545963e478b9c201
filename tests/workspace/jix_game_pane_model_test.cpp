/*
 * Checks how JixGamePaneModel turns the browser session into a JixGamePaneState snapshot for the
 * game pane: title and logo, lobby button and address bar, input blocked during a table, room or
 * machine switch, messages, and whether the web view is shown and takes input. Each test sets up
 * the session through the fixture, calls state with the page's active flag and checks fields. The
 * static layout decides from the pane's size where an expanded dock goes.
 */
#include "workspace/jix_game_pane_model.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/browser_session_fixture.hpp"
#include "support/room_switches.hpp"

namespace jix {
namespace {

class JixGamePaneModelTest : public test::BrowserSessionTest {
 protected:
  // Declared in the derived class, so it is built after the base fixture has made the session it
  // reads.
  JixGamePaneModel model_{session()};
};

TEST_F(JixGamePaneModelTest, WithoutAWebViewThePaneShowsTheEmptyStateAndTheVisibleSite) {
  const JixGamePaneState state = model_.state(true);
  EXPECT_FALSE(state.webView);
  EXPECT_EQ(state.title, "尚未開啟網站");
  EXPECT_FALSE(state.logoGame);
  EXPECT_FALSE(state.showsLobby);
  EXPECT_FALSE(state.showsAddressBar);
  EXPECT_FALSE(state.message);
}

TEST_F(JixGamePaneModelTest, ATitleAndALogoOnlyForAGameWithABrandRow) {
  struct Row {
    const char* game;
    bool logo;
    std::string title;
  };
  // PowerOfThor has a brand row and so a logo, while DG-Baccarat has none; in both cases the title
  // must equal the session's detectedTitle.
  for (const Row& row : {Row{"PowerOfThor", true, "雷神之鎚"}, Row{"DG-Baccarat", false, "T9 百家樂"}}) {
    access().setDetectedGame(row.game);
    const JixGamePaneState state = model_.state(true);
    EXPECT_EQ(state.logoGame.has_value(), row.logo) << row.game;
    EXPECT_EQ(state.title, session().detectedTitle()) << row.game;
  }
}

TEST_F(JixGamePaneModelTest, AGameWindowOffersTheLobbyAndProtectsTheViewport) {
  makeReady();
  openGameWindow(test::kRsgGameUrl);
  const JixGamePaneState state = model_.state(true);
  EXPECT_TRUE(state.webView);
  EXPECT_TRUE(state.showsLobby);
  EXPECT_TRUE(state.lobbyEnabled);
  EXPECT_TRUE(state.protectGameViewport);
  EXPECT_TRUE(state.detectingGame);
  EXPECT_TRUE(state.webInteractive);
}

TEST_F(JixGamePaneModelTest, AnInactivePageHidesTheWebViewAndTellsTheDock) {
  makeReady();
  openGameWindow(test::kRsgGameUrl);
  // state(false) describes an inactive page: the web view is hidden and takes no input, and the
  // dock is told it is inactive.
  const JixGamePaneState state = model_.state(false);
  EXPECT_FALSE(state.webInteractive);
  EXPECT_FALSE(state.webVisible);
  EXPECT_FALSE(state.dockActive);
}

TEST_F(JixGamePaneModelTest, ATableSwitchBlocksInputAndTheThreeTopBarButtons) {
  makeReady();
  const auto game = openGameWindow(test::kRsgGameUrl);
  beginTableSwitch(game);
  const JixGamePaneState state = model_.state(true);
  EXPECT_TRUE(state.inputBlocked);
  EXPECT_FALSE(state.addressToggleEnabled);
  EXPECT_FALSE(state.readerRefreshEnabled);
  EXPECT_FALSE(state.lobbyEnabled);
  EXPECT_FALSE(state.webInteractive);
  EXPECT_TRUE(state.webVisible);
  // toggleAddress is ignored while input is blocked, so the bar stays closed.
  model_.toggleAddress();
  EXPECT_FALSE(model_.showAddress());
}

TEST_F(JixGamePaneModelTest, TheLobbyButtonReturnsToThePortalUnlessInputIsBlocked) {
  makeReady();
  openGameWindow(test::kRsgGameUrl);
  // Driving the room switch to the sent phase blocks input, so the first returnToLobby leaves the
  // game window open.
  ASSERT_TRUE(
      test::RoomSwitches::driveTo(session().roomSwitch(), radar::JixRoomSwitchStore::Phase::sent, clock_.nowMs()));
  model_.returnToLobby();
  EXPECT_TRUE(session().hasGameWindow());
  const std::string id = session().roomSwitch().approval()->id;
  // Rejecting the pending approval lifts the block; the second call closes the game window and the
  // portal becomes the active view.
  session().roomSwitch().event(id, "rejected", std::nullopt);
  model_.returnToLobby();
  EXPECT_FALSE(session().hasGameWindow());
  EXPECT_EQ(session().activeWebView(), portal_);
}

TEST_F(JixGamePaneModelTest, AMachineSwitchBlocksInput) {
  auto& roomSwitch = session().roomSwitch();
  ASSERT_TRUE(test::RoomSwitches::driveTo(roomSwitch, radar::JixRoomSwitchStore::Phase::verifying, clock_.nowMs()));
  EXPECT_TRUE(model_.state(true).inputBlocked);
  // A ready context completes the machine switch, which lifts the block.
  roomSwitch.observe(test::RoomSwitches::readyContext("member", clock_.nowMs(), "42"), clock_.nowMs());
  ASSERT_EQ(roomSwitch.phase(), radar::JixRoomSwitchStore::Phase::completed);
  EXPECT_FALSE(model_.state(true).inputBlocked);
}

TEST_F(JixGamePaneModelTest, OpeningAnAddressClosesTheBarAndBadAddressesSayWhy) {
  makeReady();
  model_.toggleAddress();
  EXPECT_TRUE(model_.state(true).showsAddressBar);
  model_.setAddress("not an address");
  EXPECT_EQ(model_.state(true).address, "not an address");
  // open closes the bar even for an invalid address, and sets the HTTPS message without offering a
  // reconnect.
  model_.open();
  EXPECT_FALSE(model_.state(true).showsAddressBar);
  EXPECT_EQ(model_.state(true).message, "請輸入有效的 HTTPS 網址。");
  EXPECT_FALSE(model_.state(true).showsReconnect);
  model_.closeMessage();
  EXPECT_FALSE(model_.state(true).message);
}

TEST_F(JixGamePaneModelTest, TheOpenPortalButtonOpensTheGameWebsite) {
  makeReady();
  model_.openGameWebsite();
  EXPECT_TRUE(model_.state(true).webView);
}

TEST(JixGamePaneLayout, TheExpandedDockGoesBesideTheGameFrom900Wide) {
  struct Row {
    bool expanded;
    double width;
    bool side;
    double dockWidth;
  };
  // Expanded, the dock goes beside the game from 900 wide: 900 and 964 give a width of 404 and
  // 1600 gives 460, while 899 keeps it below with width 0. A collapsed dock at 1600 stays below.
  for (const Row& row : {Row{true, 964, true, 404}, Row{true, 1600, true, 460}, Row{true, 899, false, 0},
                         Row{true, 900, true, 404}, Row{false, 1600, false, 0}}) {
    const auto layout = JixGamePaneModel::layout(row.expanded, {row.width, 700});
    EXPECT_EQ(layout.side, row.side) << row.width;
    EXPECT_DOUBLE_EQ(layout.dockWidth, row.dockWidth) << row.width;
  }
}

TEST_F(JixGamePaneModelTest, TheDockBindingNotifiesOnlyOnAChange) {
  int notified = 0;
  auto connection = model_.changed.connect([&] { ++notified; });
  model_.setCompanionExpanded(true);
  // The second call with the same value must not notify, so the count stays 1.
  model_.setCompanionExpanded(true);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(model_.state(true).dockExpanded);
}

}  // namespace
}  // namespace jix
