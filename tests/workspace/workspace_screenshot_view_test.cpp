// The main window in its states, saved as PNGs in the build tree (screenshots/workspace-*.png) so a
// change to the workspace's layout or style can be looked at. It checks that the window renders,
// not how it looks.
#include <filesystem>
#include <memory>
#include <string>

#include <gdkmm/display.h>
#include <gtk/gtk.h>
#include <gtkmm/settings.h>

#include <gtest/gtest.h>

#include "gtk/jix_style.hpp"
#include "kit/jix_brand.hpp"
#include "kit/jix_game_brand.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/window_screenshot.hpp"
#include "workspace/workspace_view_fixture.hpp"

namespace jix {
namespace {

// Spins the default main context without blocking until the given number of milliseconds of
// monotonic time has passed, so redraws and timers queued meanwhile get handled; for example, 300
// waits 300,000 microseconds. The result is always true.
bool settleFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  // Monotonic time is in microseconds, and the 1000LL factor keeps the product in 64 bits.
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
  return true;
}

class WorkspaceScreenshotTest : public test::WorkspaceViewTest {
 protected:
  // The dark theme is preferred before the style is installed, so every shot uses the dark
  // variant.
  void SetUp() override {
    const auto display = Gdk::Display::get_default();
    ASSERT_TRUE(display);
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    const JixStyle::Result style = JixStyle::install(display);
    ASSERT_TRUE(style.loaded);
    // The message operand is evaluated only when the check fails, that is, when problems is not
    // empty, so front() has an element to return.
    EXPECT_TRUE(style.problems.empty()) << style.problems.front();
    folder_ = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder_);
  }

  // Runs a scheduler turn, lets the window settle for 300 ms, then writes workspace-<name>.png. A
  // file over 5,000 bytes is taken as a sign that content was drawn rather than an empty frame.
  void shoot(const std::string& name) {
    turn();
    settleFor(300);
    const std::string path = (folder_ / ("workspace-" + name + ".png")).string();
    ASSERT_TRUE(test::saveWindowPng(*window_, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 5'000u) << path;
  }

  std::filesystem::path folder_;
};

TEST_F(WorkspaceScreenshotTest, RendersThePreparingScreenAndTheWorkspacePages) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->set_title(std::string(JixBrand::name));
  window_->set_default_size(1440, 900);
  window_->present();
  // Settles without calling turn(), so the scheduler's launch task has not run. The shot is saved
  // directly rather than through shoot(), which would turn first.
  settleFor(200);
  // Before the launch task has run.
  const std::string preparing = (folder_ / "workspace-preparing.png").string();
  ASSERT_TRUE(test::saveWindowPng(*window_, preparing));

  turn();
  shoot("radar");
  // The detected game is set on the access fake and the session's changed signal is emitted so the
  // views pick it up, then a turn redraws them.
  access().setDetectedGame("T9-Baccarat");
  session().changed.emit();
  turn();
  shoot("radar-baccarat");
  root_->model().select(RootViewModel::kStrategy);
  shoot("strategy-baccarat");
  // Clearing the game and selecting strategy again gives the strategy page with no game detected.
  access().setDetectedGame(std::nullopt);
  session().changed.emit();
  root_->model().select(RootViewModel::kStrategy);
  shoot("strategy");
  root_->model().select(RootViewModel::kSettings);
  shoot("settings");
  root_->model().select(RootViewModel::kGame);
  shoot("game-empty");
  // Shows the address bar and puts a message on the open game page before the shot.
  root_->gamePaneModel().toggleAddress();
  session().openGameWebsite();
  session().setMessage("請輸入有效的 HTTPS 網址。");
  access().setDetectedGame("PowerOfThor");
  session().changed.emit();
  shoot("game");
  // Expanding the companion gives the side-docked layout.
  root_->gamePaneModel().setCompanionExpanded(true);
  shoot("game-dock-side");
}

// The smallest window the application allows, with every message line and banner it can show, so
// that wrapping and truncation can be looked at where room is tightest.
TEST_F(WorkspaceScreenshotTest, RendersEveryMessageAtTheMinimumWindowSize) {
  // The root is made before the profile key is set, so the first shot shows the preparing screen
  // together with the saved-record message.
  makeRoot();
  // Setting both the size request and the default size holds the window at 1040×720 instead of
  // letting it shrink.
  window_->set_size_request(1040, 720);
  window_->set_default_size(1040, 720);
  session().setMessage("百家樂紀錄尚未保存，請檢查儲存空間後重試。");
  window_->present();
  turn();
  shoot("minimum-preparing-failed");

  // With the key now set, preparing the member workspace leads on to the radar page.
  profiles_.key = test::kProfileKey;
  session().prepareMemberWorkspace();
  shoot("minimum-radar");
  access().setDetectedGame("T9-Baccarat");
  session().changed.emit();
  turn();
  shoot("minimum-radar-baccarat");
  access().setDetectedGame(std::nullopt);
  session().changed.emit();
  root_->model().select(RootViewModel::kStrategy);
  shoot("minimum-strategy");
  root_->model().select(RootViewModel::kHistory);
  shoot("minimum-history");
  root_->model().select(RootViewModel::kSettings);
  shoot("minimum-settings");
  // The clear confirmation is its own window, so it is saved on its own. It is cancelled
  // afterwards so that it does not stay open behind the later shots.
  root_->model().requestClearWebsiteData();
  turn();
  ASSERT_NE(root_->clearConfirmation(), nullptr);
  settleFor(300);
  const std::string confirmation = (folder_ / "workspace-minimum-clear-confirmation.png").string();
  ASSERT_TRUE(test::saveWindowPng(*root_->clearConfirmation(), confirmation));
  root_->model().cancelClearWebsiteData();

  root_->model().select(RootViewModel::kGame);
  // Drives the fake engine through a started, committed and finished load, then a reported
  // failure, which leaves the session offering to reconnect the portal.
  session().open(test::kPortalUrl);
  const auto portal = *session().activeWebView();
  engine_.setViewState(portal, {test::kPortalUrl, "", 1.0, false}, platform::web::ViewStateField::url);
  engine_.reportLoad(portal, platform::web::LoadEvent::started);
  engine_.reportLoad(portal, platform::web::LoadEvent::committed);
  engine_.reportLoad(portal, platform::web::LoadEvent::finished);
  engine_.reportLoadFailure(portal, {platform::web::LoadFailure::Kind::other, true, "failed"});
  ASSERT_TRUE(session().canReconnectPortal());
  shoot("minimum-game-portal-unreachable");

  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  session().setMessage("網頁載入失敗，請確認網路或重試。");
  root_->gamePaneModel().toggleAddress();
  shoot("minimum-game-message");
  root_->gamePaneModel().setCompanionExpanded(true);
  shoot("minimum-game-dock-side");

  // A long confirm message shows how the page dialog sheet wraps at the minimum size. The answer
  // callback ignores the reply, and the dialog is cleared after the shot.
  session().setDialog(std::make_shared<WebDialog>(
      "games.example", "本局尚未結算，現在離開會保留目前的下注紀錄，回到大廳後可再從紀錄頁核對。要離開嗎？",
      WebDialog::Kind::confirm, "", [](bool, const std::string&) {}));
  turn();
  ASSERT_NE(root_->dialogSheet(), nullptr);
  settleFor(300);
  const std::string dialog = (folder_ / "workspace-minimum-page-dialog.png").string();
  ASSERT_TRUE(test::saveWindowPng(*root_->dialogSheet(), dialog));
  session().setDialog(nullptr);
}

// The largest common screen, so that what stretches, wraps or leaves room at the other end can be
// looked at beside the minimum window's shots.
TEST_F(WorkspaceScreenshotTest, RendersTheStrategyAndGamePagesInAFullHdWindow) {
  // The profile key is set before the root is made here, so the workspace pages are reached rather
  // than the failed preparing screen.
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->set_default_size(1920, 1080);
  window_->present();
  turn();
  root_->model().select(RootViewModel::kStrategy);
  shoot("full-hd-strategy");
  root_->model().select(RootViewModel::kGame);
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  session().changed.emit();
  shoot("full-hd-game");
  root_->gamePaneModel().setCompanionExpanded(true);
  shoot("full-hd-game-dock-side");
}

}  // namespace
}  // namespace jix
