#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/settings.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_dock_content_view.hpp"
#include "browser/jix_dock_sizing.hpp"
#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::test {

// Runs the main loop for a while, so that a window lays out and draws before a screenshot.
inline void iterateFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

// Runs the main loop until `done` holds, at most `limitMilliseconds`; whether it held. A loaded
// machine lays a window out later than an idle one: wait for the layout, not for a time.
inline bool iterateUntil(const std::function<bool()>& done, int limitMilliseconds = 10'000) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + limitMilliseconds * 1000LL;
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    context->iteration(false);
  }
  return true;
}

// The product's dark style on the default display; false when it did not load.
inline bool installPanelStyle() {
  const auto display = Gdk::Display::get_default();
  if (!display) return false;
  Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
  return JixStyle::install(display).loaded;
}

// The folder in the build tree that collects the panel screenshots for a reviewer.
inline std::filesystem::path screenshotFolder() {
  const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

// One change of a view's state in a run of renders; `sameShape` when it changes texts and values only.
template <typename State>
struct ViewStep {
  const char* name;
  std::function<void(State&)> change;
  bool sameShape = false;
};

// Renders `base` and then each step's state on one kept view, and each step's state on a view
// `make()` makes for it: at every step the kept view shows what the new view shows, keeps every
// widget where the step keeps the shape, and shows exactly its first state when `base` comes back.
template <typename State, typename Make>
void expectKeptViewShowsWhatANewViewShows(const Make& make, const State& base,
                                          const std::vector<ViewStep<State>>& steps) {
  const auto kept = make();
  kept->render(base);
  const std::vector<std::string> first = describeShown(*kept);
  for (const ViewStep<State>& step : steps) {
    State next = base;
    step.change(next);
    const std::vector<Gtk::Widget*> before = widgetsUnder(*kept);
    kept->render(next);
    const auto fresh = make();
    fresh->render(next);
    EXPECT_EQ(describeShown(*kept), describeShown(*fresh)) << step.name;
    if (step.sameShape) {
      EXPECT_EQ(widgetsUnder(*kept), before) << step.name;
    }
    kept->render(base);
    EXPECT_EQ(describeShown(*kept), first) << "back from " << step.name;
  }
}

// A baccarat panel over `Fixture`'s store in a window of its own: shown on a page, searched by
// widget name and saved as a screenshot. The derived test fills the fixture in its SetUp.
template <typename Fixture>
class BaccaratPanelViewTest : public testing::Test {
 protected:
  void TearDown() override { close(); }

  void close() {
    if (window_) {
      window_->unset_child();
      window_->destroy();
    }
    // The panel is held here, not by the row beside the game: take it out before it goes.
    if (game_ && content_) game_->remove(*content_);
    game_.reset();
    content_.reset();
    model_.reset();
    window_.reset();
  }

  void show(int page, baccarat::BaccaratPanelLayout layout = {}, int width = 1100, int height = 1000) {
    close();
    model_ = std::make_unique<baccarat::BaccaratDockContentModel>(
        fixture_.store(), fixture_.defaults(), fixture_.clock(),
        baccarat::BaccaratDockContentModel::Inputs{.layout = layout});
    content_ = std::make_unique<baccarat::BaccaratDockContent>(*model_, fixture_.scheduler(), page);
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(width, height);
    window_->set_child(*content_);
    window_->present();
    content_->renderNow();
    iterateFor(250);
  }

  // The panel as the dock beside the game holds it in a window of `width` by `height`: narrow, at
  // the dock's width for that window, right of an empty stand-in for the game.
  void showBesideGame(int page, int width, int height) {
    close();
    model_ = std::make_unique<baccarat::BaccaratDockContentModel>(
        fixture_.store(), fixture_.defaults(), fixture_.clock(),
        baccarat::BaccaratDockContentModel::Inputs{
            .layout = {.showsRadarHeading = true, .compactTables = false, .narrowDock = true}});
    content_ = std::make_unique<baccarat::BaccaratDockContent>(*model_, fixture_.scheduler(), page);
    content_->set_size_request(static_cast<int>(JixDockSizing::sideWidth(false, width)), -1);
    content_->set_hexpand(false);
    game_ = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    auto* stage = Gtk::make_managed<Gtk::Box>();
    stage->set_hexpand(true);
    game_->append(*stage);
    game_->append(*content_);
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(width, height);
    window_->set_child(*game_);
    window_->present();
    content_->renderNow();
    iterateFor(250);
  }

  void shoot(const std::string& name) { shoot(*window_, name); }

  void shoot(Gtk::Window& window, const std::string& name) {
    if (content_) content_->renderNow();
    iterateFor(250);
    const std::string path = (folder_ / ("baccarat-" + name + ".png")).string();
    ASSERT_TRUE(saveWindowPng(window, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 5'000u) << path;
  }

  Gtk::Widget* find(std::string_view name) { return findWidget(*window_, name); }

  // Saves the open candidate sheet as a screenshot named `name`, then confirms it.
  void confirmCandidateSheet(const std::string& name) {
    ASSERT_NE(content_->candidateSheet(), nullptr);
    iterateFor(250);
    const std::string path = (folder_ / ("baccarat-" + name + ".png")).string();
    EXPECT_TRUE(saveWindowPng(*content_->candidateSheet(), path)) << path;
    auto* confirm = dynamic_cast<Gtk::Button*>(findWidget(*content_->candidateSheet(), "baccarat-candidate-confirm"));
    click(confirm);
    content_->renderNow();
    EXPECT_EQ(content_->candidateSheet(), nullptr);
  }

  static void click(Gtk::Widget* button) {
    ASSERT_NE(button, nullptr);
    g_signal_emit_by_name(button->gobj(), "clicked");
  }

  void click(std::string_view name) {
    ASSERT_NE(find(name), nullptr) << name;
    click(find(name));
  }

  Fixture fixture_;
  std::filesystem::path folder_ = screenshotFolder();
  std::unique_ptr<baccarat::BaccaratDockContentModel> model_;
  std::unique_ptr<baccarat::BaccaratDockContent> content_;
  std::unique_ptr<Gtk::Box> game_;
  std::unique_ptr<Gtk::Window> window_;
};

}  // namespace jix::test
