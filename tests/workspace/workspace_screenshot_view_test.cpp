// The main window in its states, saved as PNGs in the build tree (screenshots/workspace-*.png) so a
// change to the workspace's layout or style can be looked at. It checks that the window renders,
// not how it looks.
#include <filesystem>
#include <string>

#include <gdkmm/display.h>
#include <gtk/gtk.h>
#include <gtkmm/settings.h>

#include <gtest/gtest.h>

#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "workspace/jix_game_brand.hpp"
#include "workspace/look/jix_brand.hpp"
#include "workspace/workspace_view_fixture.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix {
namespace {

bool iterateFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
  return true;
}


class WorkspaceScreenshotTest : public test::WorkspaceViewTest {
 protected:
  void SetUp() override {
    const auto display = Gdk::Display::get_default();
    ASSERT_TRUE(display);
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    const JixStyle::Result style = JixStyle::install(display);
    ASSERT_TRUE(style.loaded);
    EXPECT_TRUE(style.problems.empty()) << style.problems.front();
    folder_ = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder_);
  }

  void shoot(const std::string& name) {
    turn();
    iterateFor(300);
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
  iterateFor(200);
  // Before the launch task has run.
  const std::string preparing = (folder_ / "workspace-preparing.png").string();
  ASSERT_TRUE(test::saveWindowPng(*window_, preparing));

  turn();
  shoot("radar");
  root_->model().select(RootViewModel::kStrategy);
  shoot("strategy");
  root_->model().select(RootViewModel::kSettings);
  shoot("settings");
  root_->model().select(RootViewModel::kGame);
  shoot("game-empty");
  root_->gamePaneModel().toggleAddress();
  session().openGameWebsite();
  session().setMessage("請輸入有效的 HTTPS 網址。");
  access().setDetectedGame("PowerOfThor");
  session().changed.emit();
  shoot("game");
  root_->gamePaneModel().setCompanionExpanded(true);
  shoot("game-dock-side");
}

}  // namespace
}  // namespace jix
