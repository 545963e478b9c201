// The guide card with its manual bet controls and sheet, the guide history and the betting plan
// panel over a real store with a running ladder plan, saved as PNGs in the build tree
// (screenshots/baccarat-*.png) for a reviewer, and checked for their named widgets.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/settings.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/panels/baccarat_dock_content_view.hpp"
#include "baccarat_plan_fixture.hpp"
#include "baccarat_view_support.hpp"
#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "platform/defaults.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::baccarat {
namespace {

class BaccaratPlanViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    folder_ = test::screenshotFolder();
    ASSERT_TRUE(fixture_.openTable());
  }

  void TearDown() override {
    if (window_) {
      window_->unset_child();
      window_->destroy();
    }
    content_.reset();
    window_.reset();
  }

  void show(int page) {
    model_ = std::make_unique<BaccaratDockContentModel>(fixture_.store(), defaults_, fixture_.clock(),
                                                        BaccaratDockContentModel::Inputs{});
    content_ = std::make_unique<BaccaratDockContent>(*model_, fixture_.scheduler(), page);
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(720, 1400);
    window_->set_child(*content_);
    window_->present();
    content_->renderNow();
    test::iterateFor(250);
  }

  void shoot(Gtk::Window& window, const std::string& name) {
    if (content_) content_->renderNow();
    test::iterateFor(250);
    const std::string path = (folder_ / ("baccarat-" + name + ".png")).string();
    ASSERT_TRUE(test::saveWindowPng(window, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 5'000u) << path;
  }

  Gtk::Widget* find(std::string_view name) { return test::findWidget(*window_, name); }

  static void click(Gtk::Widget* button) {
    ASSERT_NE(button, nullptr);
    g_signal_emit_by_name(button->gobj(), "clicked");
  }

  test::BaccaratPlanFixture fixture_;
  platform::MemoryDefaults defaults_;
  std::filesystem::path folder_;
  std::unique_ptr<BaccaratDockContentModel> model_;
  std::unique_ptr<BaccaratDockContent> content_;
  std::unique_ptr<Gtk::Window> window_;
};

TEST_F(BaccaratPlanViewsTest, ThePlanPanelStartsALadderPlanThatTheGuideCardThenFollows) {
  show(BaccaratDockContentModel::kPlanPage);
  ASSERT_NE(find("baccarat-plan"), nullptr);
  EXPECT_EQ(test::labelText(find("baccarat-plan-balance")), "1000.00");
  click(find("baccarat-plan-sizing") ? dynamic_cast<Gtk::Widget*>(find("baccarat-plan-sizing")->get_last_child())
                                     : nullptr);
  content_->renderNow();
  auto* unit = dynamic_cast<Gtk::Entry*>(find("baccarat-plan-unit"));
  ASSERT_NE(unit, nullptr);
  unit->set_text("10");
  auto* strategy = dynamic_cast<Gtk::DropDown*>(find("baccarat-plan-strategy"));
  ASSERT_NE(strategy, nullptr);
  const auto strategies = model_->planPanel().state().strategies;
  const auto banker = std::find(strategies.begin(), strategies.end(), JixBaccaratPlanStrategy::banker);
  ASSERT_NE(banker, strategies.end());
  strategy->set_selected(static_cast<guint>(banker - strategies.begin()));
  EXPECT_EQ(model_->planPanel().draft().strategy, JixBaccaratPlanStrategy::banker);
  ASSERT_NE(find("baccarat-plan-ladder-preview"), nullptr);
  shoot(*window_, "plan");
  click(find("baccarat-plan-start"));
  content_->renderNow();
  ASSERT_TRUE(fixture_.store().budgetSession()) << "the start button reached the store";
  EXPECT_EQ(fixture_.store().budgetSession()->config().stakeStyle, JixBaccaratStakeStyle::ladder);
  ASSERT_NE(find("baccarat-plan-suggestion"), nullptr);
  shoot(*window_, "plan-running");

  content_->setPage(BaccaratDockContentModel::kLivePage);
  ASSERT_NE(find("baccarat-guide-card"), nullptr);
  ASSERT_NE(find("baccarat-ladder-current-level"), nullptr);
  shoot(*window_, "guide-card");

  click(find("baccarat-manual-bet-record"));
  BaccaratManualBetSheet* sheet = content_->livePage()->guide().manualBet().sheet();
  ASSERT_NE(sheet, nullptr);
  test::iterateFor(250);
  auto* amount = dynamic_cast<Gtk::Entry*>(test::findWidget(*sheet, "baccarat-manual-amount"));
  ASSERT_NE(amount, nullptr);
  amount->set_text("12.345");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  shoot(*sheet, "manual-bet-sheet");
  EXPECT_TRUE(fixture_.store().ladderJournal().runs.at(0).bets.empty()) << "a refused amount never reaches the store";
  amount->set_text("20");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  test::iterateFor(100);
  EXPECT_EQ(content_->livePage()->guide().manualBet().sheet(), nullptr);
  ASSERT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.size(), 1u);
  EXPECT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.at(0).stakeCents, 2'000);

  ASSERT_TRUE(fixture_.table("1001", 107, test::bankerWin()));
  content_->setPage(BaccaratDockContentModel::kHistoryPage);
  ASSERT_NE(find("baccarat-guide-history"), nullptr);
  ASSERT_NE(find("baccarat-guide-history-row-7:1001"), nullptr);
  shoot(*window_, "guide-history");
}

}  // namespace
}  // namespace jix::baccarat
