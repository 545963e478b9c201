#include "workspace/workspace_stand_in_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"

namespace jix {
namespace {

class WorkspaceStandInPagesTest : public test::BrowserSessionTest {
 protected:
  RootViewModel model_{session(), scheduler_, "", ""};

  std::vector<std::string> actionIds() {
    std::vector<std::string> ids;
    const auto page = WorkspaceStandInPages::page(model_.state());
    for (const auto& action : page->actions) ids.push_back(action.id);
    return ids;
  }
};

TEST_F(WorkspaceStandInPagesTest, EachPageStandsInUnderItsFutureIdentifier) {
  struct Row {
    int page;
    std::optional<std::string> game;
    const char* id;
  };
  for (const Row& row : {Row{0, std::nullopt, "jix-cloud-radar"}}) {
    access().setDetectedGame(row.game);
    model_.select(row.page);
    const auto page = WorkspaceStandInPages::page(model_.state());
    ASSERT_TRUE(page) << row.id;
    EXPECT_EQ(page->id, row.id);
  }
  // The two game radars, the strategy page, the game, the round records and the settings are real
  // pages.
  for (const char* game : {"T9-Baccarat", "PowerOfThor"}) {
    access().setDetectedGame(game);
    model_.select(RootViewModel::kRadar);
    EXPECT_FALSE(WorkspaceStandInPages::page(model_.state())) << game;
  }
  for (const int page :
       {RootViewModel::kStrategy, RootViewModel::kGame, RootViewModel::kHistory, RootViewModel::kSettings}) {
    model_.select(page);
    EXPECT_FALSE(WorkspaceStandInPages::page(model_.state())) << page;
  }
}

TEST_F(WorkspaceStandInPagesTest, TheCloudRadarOffersTheWayBackOnlyWhenBrowsingFromAGameRadar) {
  access().setDetectedGame("PowerOfThor");
  model_.openSethRadar();
  auto ids = actionIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "cloud-back-current-radar"), ids.end());
  ASSERT_TRUE(WorkspaceStandInPages::perform(model_, "cloud-back-current-radar"));
  EXPECT_EQ(model_.state().radar.destination, JixRadarDestination::rsg);
  EXPECT_FALSE(WorkspaceStandInPages::perform(model_, "no-such-action"));
}

TEST_F(WorkspaceStandInPagesTest, OpenGameFromAGameRadarOnlyBringsTheGamePageForward) {
  makeReady();
  access().setDetectedGame("PowerOfThor");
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
