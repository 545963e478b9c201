// The guide card with its manual bet controls and sheet, the guide history and the betting plan
// panel over a real store with a running ladder plan, saved as PNGs in the build tree
// (screenshots/baccarat-*.png) for a reviewer, and checked for their named widgets.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/panels/baccarat_dock_content_view.hpp"
#include "baccarat/panels/baccarat_guide_card_view.hpp"
#include "baccarat/panels/baccarat_plan_fixture.hpp"
#include "baccarat/panels/baccarat_view_support.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::baccarat {
namespace {

// Shows the dock content over a fixture store that has an open table. The views are found by
// widget name, clicked and saved as screenshots.
class BaccaratPlanViewsTest : public test::BaccaratPanelViewTest<test::BaccaratPlanFixture> {
 protected:
  void SetUp() override {
    // The dark panel style must load before anything is drawn, or the screenshots would not match
    // the product's look.
    ASSERT_TRUE(test::installPanelStyle());
    // Every test here needs an open table in the fixture store, so a failed open stops the test in
    // setup.
    ASSERT_TRUE(fixture_.openTable());
  }

  // Shows one page of the dock content in a window 720 wide and 1400 tall, tall enough for the
  // plan panel's full form.
  void show(int page) { BaccaratPanelViewTest::show(page, {}, 720, 1400); }
};

// Walks one plan from the plan page's form, through the store, to the live guide card and its
// manual bet sheet, and then to the history page.
TEST_F(BaccaratPlanViewsTest, ThePlanPanelStartsALadderPlanThatTheGuideCardThenFollows) {
  show(BaccaratDockContentModel::kPlanPage);
  ASSERT_NE(find("baccarat-plan"), nullptr);
  // Before any plan starts, the balance label reads the fixture's 1000.00.
  EXPECT_EQ(test::labelText(find("baccarat-plan-balance")), "1000.00");
  // Clicks the last child of the sizing group; the ladder stake style checked after the start is
  // what this choice leads to. A missing group passes nullptr, and the unit lookup below then
  // fails.
  click(find("baccarat-plan-sizing") ? dynamic_cast<Gtk::Widget*>(find("baccarat-plan-sizing")->get_last_child())
                                     : nullptr);
  // Rendering now rebuilds the panel from the model, so the unit entry shown for the new sizing
  // exists before it is looked up.
  content_->renderNow();
  auto* unit = dynamic_cast<Gtk::Entry*>(find("baccarat-plan-unit"));
  ASSERT_NE(unit, nullptr);
  unit->set_text("10");
  auto* strategy = dynamic_cast<Gtk::DropDown*>(find("baccarat-plan-strategy"));
  ASSERT_NE(strategy, nullptr);
  const auto strategies = model_->planPanel().state().strategies;
  const auto banker = std::find(strategies.begin(), strategies.end(), JixBaccaratPlanStrategy::banker);
  ASSERT_NE(banker, strategies.end());
  // The dropdown's positions follow the order of the state's strategy list, so the banker index in
  // that list is the position to select.
  strategy->set_selected(static_cast<guint>(banker - strategies.begin()));
  // Selecting in the dropdown writes straight into the panel's draft, without any render.
  EXPECT_EQ(model_->planPanel().draft().strategy, JixBaccaratPlanStrategy::banker);
  ASSERT_NE(find("baccarat-plan-ladder-preview"), nullptr);
  shoot("plan");
  click(find("baccarat-plan-start"));
  content_->renderNow();
  // The store holding a budget session shows that the start button's click reached it, and not
  // only the view.
  ASSERT_TRUE(fixture_.store().budgetSession()) << "the start button reached the store";
  EXPECT_EQ(fixture_.store().budgetSession()->config().stakeStyle, JixBaccaratStakeStyle::ladder);
  ASSERT_NE(find("baccarat-plan-suggestion"), nullptr);
  shoot("plan-running");

  // Switching to the live page shows the guide card, which now follows the running plan and shows
  // its current ladder level.
  content_->setPage(BaccaratDockContentModel::kLivePage);
  ASSERT_NE(find("baccarat-guide-card"), nullptr);
  ASSERT_NE(find("baccarat-ladder-current-level"), nullptr);
  shoot("guide-card");

  click(find("baccarat-manual-bet-record"));
  // The record button opens a sheet owned by the live page's guide; the test reaches it through
  // that page to fill it in.
  BaccaratManualBetSheet* sheet = content_->livePage()->guide().manualBet().sheet();
  ASSERT_NE(sheet, nullptr);
  // The sheet needs a few main-loop turns to appear and lay out before its entry can be found and
  // drawn.
  test::iterateFor(250);
  auto* amount = dynamic_cast<Gtk::Entry*>(test::findWidget(*sheet, "baccarat-manual-amount"));
  ASSERT_NE(amount, nullptr);
  // An amount with three decimal places is refused at confirm, so the first run's bets stay empty.
  amount->set_text("12.345");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  shoot(*sheet, "manual-bet-sheet");
  EXPECT_TRUE(fixture_.store().ladderJournal().runs.at(0).bets.empty()) << "a refused amount never reaches the store";
  amount->set_text("20");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  // After a good amount is confirmed, the loop turns let the sheet close, so the guide no longer
  // holds it.
  test::iterateFor(100);
  EXPECT_EQ(content_->livePage()->guide().manualBet().sheet(), nullptr);
  ASSERT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.size(), 1u);
  // The confirmed 20 is stored in cents, as 2000.
  EXPECT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.at(0).stakeCents, 2'000);

  // A banker win of round 1001 at the fixture's table gives the guide history a row keyed 7:1001.
  ASSERT_TRUE(fixture_.table("1001", 107, test::bankerWin()));
  content_->setPage(BaccaratDockContentModel::kHistoryPage);
  ASSERT_NE(find("baccarat-guide-history"), nullptr);
  ASSERT_NE(find("baccarat-guide-history-row-7:1001"), nullptr);
  shoot("guide-history");
}

// Beside the game the panel is at its narrowest; the live page's guide card still shows the steps,
// the plan's progress and, once the watch stops, the button that resumes it.
TEST_F(BaccaratPlanViewsTest, BesideTheGameTheGuideCardShowsTheLockedHintOfARunningPlanInFull) {
  // A fixed-stake banker plan over 1000 runs before the panel is shown, so the guide card opens on
  // its locked hint.
  ASSERT_TRUE(fixture_.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  // Both common window sizes are shot; the text checks below then run against the last one shown.
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    showBesideGame(BaccaratDockContentModel::kLivePage, width, height);
    shoot("beside-game-guide-" + std::to_string(width) + "x" + std::to_string(height));
  }
  const auto texts = test::shownTexts(*find("baccarat-guide-card"));
  for (const char* text : {"實戰副駕", "觀察中", "連線", "找桌", "本局", "核對", "莊", "本局已固定",
                           "本局提示單注 10.00", "本次餘額變動 +0.00", "距目標 1000.00", "設定注額與止損"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  // Every hint line must be among the shown texts with no details group present, so none of it is
  // folded away at this width.
  EXPECT_EQ(find("baccarat-guide-details"), nullptr) << "nothing hides in a closed group";
  EXPECT_EQ(find("baccarat-guide-start"), nullptr) << "the watch is on";
  EXPECT_EQ(find("baccarat-guide-strategy"), nullptr) << "a running plan fixes the strategy";

  // Stopping the budget ends the plan and the watch; rendering now lets the card show the resume
  // button and the strategy choice again.
  fixture_.store().stopBudget();
  content_->renderNow();
  shoot("beside-game-guide-paused");
  Gtk::Widget* resume = find("baccarat-guide-start");
  ASSERT_NE(resume, nullptr) << "the hint stays and the watch is off";
  const auto resumeTexts = test::shownTexts(*resume);
  EXPECT_NE(std::find(resumeTexts.begin(), resumeTexts.end(), "繼續觀察"), resumeTexts.end());
  EXPECT_NE(find("baccarat-guide-strategy"), nullptr) << "without a plan the strategy is the player's again";
}

// The card's compact layout over the same locked hint, in a window of its own.
TEST_F(BaccaratPlanViewsTest, TheCompactGuideCardShowsTheLockedHintOfARunningPlan) {
  ASSERT_TRUE(fixture_.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  // The card is built straight over the store in its compact layout, outside the dock content, and
  // is given a model built from the same store.
  BaccaratGuideCard card(fixture_.store(), {}, BaccaratGuideLayout::compact);
  card.render(BaccaratGuideCardModel::build(fixture_.store()));
  Gtk::Window window;
  window.add_css_class("jix-window");
  window.set_default_size(404, 600);
  window.set_child(card);
  window.present();
  auto* details = dynamic_cast<Gtk::Expander*>(test::findWidget(window, "baccarat-guide-details"));
  ASSERT_NE(details, nullptr);
  // The details expander is opened so that its lines count among the shown texts and appear in the
  // screenshot.
  details->set_expanded(true);
  shoot(window, "guide-card-compact-hint");
  const auto texts = test::shownTexts(card);
  for (const char* text : {"7 桌 · 本局觀察", "觀察中", "莊", "本局已固定", "提示單注 10.00", "局號 1001 · 平注莊家"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  EXPECT_EQ(test::findWidget(window, "baccarat-guide-start"), nullptr) << "the watch is on";
  EXPECT_EQ(test::findWidget(window, "baccarat-guide-strategy"), nullptr) << "a running plan fixes the strategy";
  // The card is taken out of the window before both go out of scope at the end of the test.
  window.unset_child();
}

// At a table whose balance is not read yet, the header's "已連接" stands beside a line that says
// the balance is awaited, and the disabled start button says why, at both window sizes.
TEST_F(BaccaratPlanViewsTest, ADisabledStartSaysWhyBesideTheConnectedHeader) {
  // A heartbeat from table 8 connects without a balance read, which leaves the start button
  // blocked for lack of a live wallet.
  ASSERT_TRUE(fixture_.heartbeat(8));
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    BaccaratPanelViewTest::show(BaccaratDockContentModel::kPlanPage, {}, width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_FALSE(find("baccarat-plan-start")->get_sensitive()) << size;
    // The reason label must be shown, not merely present, and its text must equal the model's
    // reason for a missing live wallet.
    EXPECT_TRUE(test::shownUnder(*window_, BaccaratPlanPanelState::kStartReasonId)) << size;
    EXPECT_EQ(test::labelText(find(BaccaratPlanPanelState::kStartReasonId)),
              BaccaratPlanPanelModel::startReason(BaccaratPlanStartBlock::noLiveWallet))
        << size;
    const auto texts = test::shownTexts(*find("baccarat-plan"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "已連接"), texts.end()) << size;
    EXPECT_NE(std::find(texts.begin(), texts.end(), BaccaratPlanPanelState::kWaitingForBalance), texts.end()) << size;
    // The sign-in help text must not show, since the header already says the table is connected.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "在內建瀏覽器登入並進入支援的百家樂後，自動同步。"), texts.end())
        << size;
    shoot("plan-waiting-balance-" + size);
    // Tearing down inside the loop drops this size's window before the next size is shown in a new
    // one.
    TearDown();
  }
}

}  // namespace
}  // namespace jix::baccarat
