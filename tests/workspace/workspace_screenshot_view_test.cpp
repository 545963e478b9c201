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

namespace jix {
namespace {

bool iterateFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
  return true;
}

bool saveWindowPng(Gtk::Window& window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (width <= 0 || height <= 0) return false;
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    saved = texture != nullptr && gdk_texture_save_to_png(texture, path.c_str());
    if (texture) g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return saved;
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
    ASSERT_TRUE(saveWindowPng(*window_, path)) << path;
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
  ASSERT_TRUE(saveWindowPng(*window_, preparing));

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
