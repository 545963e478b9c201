#include "workspace/workspace_stand_in_pages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/browser_session_fixture.hpp"

namespace jix {
namespace {

class WorkspaceStandInPagesTest : public test::BrowserSessionTest {
 protected:
  // The model shares the fixture's session and scheduler, so detected-game changes on the access
  // fake reach its state.
  RootViewModel model_{session(), scheduler_, "", ""};
};

TEST_F(WorkspaceStandInPagesTest, EachPageStandsInUnderItsFutureIdentifier) {
  struct Row {
    int page;
    std::optional<std::string> game;
    const char* id;
  };
  for (const Row& row : {Row{0, "PowerOfThor", "rsg-game-radar"}, Row{2, std::nullopt, "jix-round-history"}}) {
    access().setDetectedGame(row.game);
    model_.select(row.page);
    const auto page = WorkspaceStandInPages::page(model_.state());
    ASSERT_TRUE(page) << row.id;
    EXPECT_EQ(page->id, row.id);
  }
  // The live-baccarat and cloud radars, the strategy page, the game and the settings are real
  // pages.
  for (const std::optional<std::string>& game :
       {std::optional<std::string>("T9-Baccarat"), std::optional<std::string>()}) {
    access().setDetectedGame(game);
    model_.select(RootViewModel::kRadar);
    EXPECT_FALSE(WorkspaceStandInPages::page(model_.state()));
  }
  for (const int page : {RootViewModel::kStrategy, RootViewModel::kGame, RootViewModel::kSettings}) {
    model_.select(page);
    EXPECT_FALSE(WorkspaceStandInPages::page(model_.state())) << page;
  }
}

TEST_F(WorkspaceStandInPagesTest, TheGameRadarLeadsToTheCloudRadarAndBack) {
  access().setDetectedGame("PowerOfThor");
  ASSERT_TRUE(WorkspaceStandInPages::perform(model_, WorkspaceStandInPages::kOpenSethRadar));
  EXPECT_FALSE(WorkspaceStandInPages::page(model_.state()));
  EXPECT_TRUE(model_.state().radar.offersBackToGameRadar);
  model_.backToGameRadar();
  EXPECT_EQ(WorkspaceStandInPages::page(model_.state())->id, "rsg-game-radar");
  // An unknown action name returns false.
  EXPECT_FALSE(WorkspaceStandInPages::perform(model_, "no-such-action"));
}

TEST_F(WorkspaceStandInPagesTest, TheHistoryPageShowsAndClearsTheRequestedGame) {
  model_.openHistory(strategy::JixStrategyGame::thor2);
  auto page = WorkspaceStandInPages::page(model_.state());
  // The last detail line names the game that was asked for, and the clear-filter action resets
  // historyGame.
  EXPECT_EQ(page->details.back(), "查看：PowerOfThor2");
  ASSERT_TRUE(WorkspaceStandInPages::perform(model_, "history-clear-game-filter"));
  EXPECT_FALSE(model_.state().historyGame);
}

TEST_F(WorkspaceStandInPagesTest, OpenGameFromAGameRadarOnlyBringsTheGamePageForward) {
  makeReady();
  access().setDetectedGame("PowerOfThor");
  // With a game detected, opening the game only switches to the game page and opens no web view.
  // With no game, the same action also opens one.
  ASSERT_TRUE(WorkspaceStandInPages::perform(model_, WorkspaceStandInPages::kOpenGame));
  EXPECT_EQ(model_.page(), RootViewModel::kGame);
  EXPECT_FALSE(session().activeWebView());

  access().setDetectedGame(std::nullopt);
  model_.select(RootViewModel::kRadar);
  ASSERT_TRUE(WorkspaceStandInPages::perform(model_, WorkspaceStandInPages::kOpenGame));
  EXPECT_EQ(model_.page(), RootViewModel::kGame);
  EXPECT_TRUE(session().activeWebView());
}

}  // namespace
}  // namespace jix
