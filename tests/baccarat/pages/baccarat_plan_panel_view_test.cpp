// The guide card with its manual bet controls and sheet, the guide history and the betting plan
// panel over a real store with a running ladder plan, saved as PNGs in the build tree
// (screenshots/baccarat-*.png) for a reviewer, and checked for their named widgets.
#include <algorithm>
#include <filesystem>
#include <functional>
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

#include "baccarat/pages/baccarat_dock_content_view.hpp"
#include "baccarat/pages/baccarat_guide_card_view.hpp"
#include "baccarat/pages/baccarat_plan_fixture.hpp"
#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::baccarat {
namespace {

// A view fixture from test support, parameterised on the plan fixture, supplies find, click,
// shoot, content_, model_ and window_. Each test here starts with table 7 open and a balance of
// 1,000.00.
class BaccaratPlanViewsTest : public test::BaccaratPanelViewTest<test::BaccaratPlanFixture> {
 protected:
  void SetUp() override {
    // Both steps must succeed before any test body runs; openTable connects, opens round 1001 and
    // reports the balance.
    ASSERT_TRUE(test::installPanelStyle());
    ASSERT_TRUE(fixture_.openTable());
  }

  // Shows a page at 720 by 1400, passing an empty second argument.
  void show(int page) { BaccaratPanelViewTest::show(page, {}, 720, 1400); }
};

TEST_F(BaccaratPlanViewsTest, ThePlanPanelStartsALadderPlanThatTheGuideCardThenFollows) {
  show(BaccaratDockContentModel::kPlanPage);
  ASSERT_NE(find("baccarat-plan"), nullptr);
  EXPECT_EQ(test::labelText(find("baccarat-plan-balance")), "1000.00");
  // Clicks the last child of the sizing control, which the stake-style check below shows to be the
  // ladder; a missing control passes null to click.
  click(find("baccarat-plan-sizing") ? dynamic_cast<Gtk::Widget*>(find("baccarat-plan-sizing")->get_last_child())
                                     : nullptr);
  // Pushes the model's new state into the widgets before the next lookups, so the ladder-only
  // fields exist.
  content_->renderNow();
  auto* unit = dynamic_cast<Gtk::Entry*>(find("baccarat-plan-unit"));
  ASSERT_NE(unit, nullptr);
  unit->set_text("10");
  auto* strategy = dynamic_cast<Gtk::DropDown*>(find("baccarat-plan-strategy"));
  ASSERT_NE(strategy, nullptr);
  // The dropdown's positions follow the state's list of strategies, so banker's index in that list
  // is the one to select.
  const auto strategies = model_->planPanel().state().strategies;
  const auto banker = std::find(strategies.begin(), strategies.end(), JixBaccaratPlanStrategy::banker);
  ASSERT_NE(banker, strategies.end());
  strategy->set_selected(static_cast<guint>(banker - strategies.begin()));
  // Selecting in the dropdown writes straight through to the model's draft.
  EXPECT_EQ(model_->planPanel().draft().strategy, JixBaccaratPlanStrategy::banker);
  ASSERT_NE(find("baccarat-plan-ladder-preview"), nullptr);
  shoot("plan");
  click(find("baccarat-plan-start"));
  content_->renderNow();
  // The click went through the panel model into the store, which now holds a ladder session.
  ASSERT_TRUE(fixture_.store().budgetSession()) << "the start button reached the store";
  EXPECT_EQ(fixture_.store().budgetSession()->config().stakeStyle, JixBaccaratStakeStyle::ladder);
  ASSERT_NE(find("baccarat-plan-suggestion"), nullptr);
  shoot("plan-running");

  content_->setPage(BaccaratDockContentModel::kLivePage);
  ASSERT_NE(find("baccarat-guide-card"), nullptr);
  ASSERT_NE(find("baccarat-ladder-current-level"), nullptr);
  shoot("guide-card");

  click(find("baccarat-manual-bet-record"));
  // The sheet exists only while it is open; the record button creates it.
  BaccaratManualBetSheet* sheet = content_->livePage()->guide().manualBet().sheet();
  ASSERT_NE(sheet, nullptr);
  // Lets the main loop run so the sheet is up before its entries are searched.
  test::iterateFor(250);
  auto* amount = dynamic_cast<Gtk::Entry*>(test::findWidget(*sheet, "baccarat-manual-amount"));
  ASSERT_NE(amount, nullptr);
  // Three decimal places break the amount rule, so this confirm must leave the run's bet list
  // empty.
  amount->set_text("12.345");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  shoot(*sheet, "manual-bet-sheet");
  EXPECT_TRUE(fixture_.store().ladderJournal().runs.at(0).bets.empty()) << "a refused amount never reaches the store";
  // 20 is accepted as 2,000 cents, and the sheet closes once the bet is recorded.
  amount->set_text("20");
  click(test::findWidget(*sheet, "baccarat-manual-confirm"));
  test::iterateFor(100);
  EXPECT_EQ(content_->livePage()->guide().manualBet().sheet(), nullptr);
  ASSERT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.size(), 1u);
  EXPECT_EQ(fixture_.store().ladderJournal().runs.at(0).bets.at(0).stakeCents, 2'000);

  // A banker win on round 1001 settles the bet and adds a history row named by table and round,
  // 7:1001.
  ASSERT_TRUE(fixture_.table("1001", 107, test::bankerWin()));
  content_->setPage(BaccaratDockContentModel::kHistoryPage);
  ASSERT_NE(find("baccarat-guide-history"), nullptr);
  ASSERT_NE(find("baccarat-guide-history-row-7:1001"), nullptr);
  shoot("guide-history");
}

// Beside the game the panel is at its narrowest; the live page's guide card still shows the steps,
// the plan's progress and, once the watch stops, the button that resumes it.
TEST_F(BaccaratPlanViewsTest, BesideTheGameTheGuideCardShowsTheLockedHintOfARunningPlanInFull) {
  // A fixed plan of 10.00 per bet on banker, started straight in the store rather than through the
  // panel.
  ASSERT_TRUE(fixture_.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  // Each size is shown beside the game and captured; the text checks below read the last, larger
  // layout.
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    showBesideGame(BaccaratDockContentModel::kLivePage, width, height);
    shoot("beside-game-guide-" + std::to_string(width) + "x" + std::to_string(height));
  }
  const auto texts = test::shownTexts(*find("baccarat-guide-card"));
  for (const char* text : {"實戰副駕", "觀察中", "連線", "找桌", "本局", "核對", "莊", "本局已固定",
                           "本局提示單注 10.00", "本次餘額變動 +0.00", "距目標 1000.00", "設定注額與止損"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  // The compact layout beside the game puts no text inside a collapsed details group.
  EXPECT_EQ(find("baccarat-guide-details"), nullptr) << "nothing hides in a closed group";
  EXPECT_EQ(find("baccarat-guide-start"), nullptr) << "the watch is on";
  // While a plan runs, the strategy picker is withheld because the plan decides the side.
  EXPECT_EQ(find("baccarat-guide-strategy"), nullptr) << "a running plan fixes the strategy";

  // Stopping the plan keeps the hint but turns the watch off, so the resume button and the
  // strategy picker come back.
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
  // A card in compact layout, built on its own and rendered once from a model built from the
  // store.
  BaccaratGuideCard card(fixture_.store(), {}, BaccaratGuideLayout::compact);
  card.render(BaccaratGuideCardModel::build(fixture_.store()));
  Gtk::Window window;
  window.add_css_class("jix-window");
  window.set_default_size(404, 600);
  window.set_child(card);
  window.present();
  // The details group is opened so the texts inside it count as shown.
  auto* details = dynamic_cast<Gtk::Expander*>(test::findWidget(window, "baccarat-guide-details"));
  ASSERT_NE(details, nullptr);
  details->set_expanded(true);
  shoot(window, "guide-card-compact-hint");
  const auto texts = test::shownTexts(card);
  for (const char* text : {"7 桌 · 本局觀察", "觀察中", "莊", "本局已固定", "提示單注 10.00", "局號 1001 · 平注莊家"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  EXPECT_EQ(test::findWidget(window, "baccarat-guide-start"), nullptr) << "the watch is on";
  EXPECT_EQ(test::findWidget(window, "baccarat-guide-strategy"), nullptr) << "a running plan fixes the strategy";
  // The card is declared before the window, so the window is destroyed first; unsetting the child
  // first leaves the card to its own destructor.
  window.unset_child();
}

// At a table whose balance is not read yet, the header's "已連接" stands beside a line that says
// the balance is awaited, and the disabled start button says why, at both window sizes.
TEST_F(BaccaratPlanViewsTest, ADisabledStartSaysWhyBesideTheConnectedHeader) {
  // Table 8 becomes active with no wallet read for it, so start is blocked with noLiveWallet.
  ASSERT_TRUE(fixture_.heartbeat(8));
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    // The base show is called directly so each pass can choose its own size.
    BaccaratPanelViewTest::show(BaccaratDockContentModel::kPlanPage, {}, width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_FALSE(find("baccarat-plan-start")->get_sensitive()) << size;
    // The reason label must be visible, not just present in the tree.
    EXPECT_TRUE(test::shownUnder(*window_, BaccaratPlanPanelState::kStartReasonId)) << size;
    EXPECT_EQ(test::labelText(find(BaccaratPlanPanelState::kStartReasonId)),
              BaccaratPlanPanelModel::startReason(BaccaratPlanStartBlock::noLiveWallet))
        << size;
    const auto texts = test::shownTexts(*find("baccarat-plan"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "已連接"), texts.end()) << size;
    EXPECT_NE(std::find(texts.begin(), texts.end(), BaccaratPlanPanelState::kWaitingForBalance), texts.end()) << size;
    // The sign-in hint must not stand beside a connected header.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "在內建瀏覽器登入並進入支援的百家樂後，自動同步。"), texts.end())
        << size;
    shoot("plan-waiting-balance-" + size);
    // Torn down by hand so the next size starts with a fresh window; the fixture keeps its table-8
    // state between passes.
    TearDown();
  }
}

// The plan card binds each new state to the parts it shows: at every step a kept card shows what
// a card made for that step shows, keeps its widgets where only texts changed, and shows exactly
// its first state when that comes back.
TEST(BaccaratPlanPanelBindingTest, AKeptCardShowsWhatANewCardShowsForEveryState) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  model.observe();
  const BaccaratPlanPanelState base = model.state();
  // Asserted so that the unrecognised step below really changes the state.
  ASSERT_TRUE(base.recognized);

  // Sets the ladder sizing together with the tiles for that step.
  const auto ladder = [](BaccaratPlanPanelState& state, std::vector<BaccaratPlanLadderTile> tiles) {
    state.draft.sizing = JixBaccaratStakeStyle::ladder;
    state.ladderTiles = std::move(tiles);
  };
  // The helper renders each step's state into a kept panel and into a new panel from the factory,
  // then compares what they show. The true flag on the first step marks it as a text-only change,
  // so the kept widgets must stay.
  test::expectKeptViewShowsWhatANewViewShows(
      [&model] { return std::make_unique<BaccaratPlanPanel>(model); }, base,
      std::vector<test::ViewStep<BaccaratPlanPanelState>>{
          {"new texts",
           [](auto& state) {
             state.detectedLine = "DG 真人 · 自動辨識";
             state.connection = "等待連接";
             state.connectionColour = JixColourKey::pink;
             state.balance = "999.00";
             state.startTitle = "重新開始";
             // Flipping the base value guarantees that the sensitivity changes whichever way the
             // base had it.
             state.canStart = !state.canStart;
           },
           true},
          {"an unrecognised game", [](auto& state) { state.recognized = false; }},
          {"every balance line and the pause button",
           [](auto& state) {
             state.syncLine = "剛剛同步";
             state.limitsLine = "桌限 1.00 – 500.00";
             state.walletStatus = "餘額尚未結算";
             state.showsPause = true;
           }},
          {"a ladder of three",
           [&](auto& state) {
             ladder(state, {{"第 1 階", "10.00", true}, {"第 2 階", "20.00"}, {"第 3 階", "30.00"}});
           }},
          {"a running plan with a suggestion and notices",
           [](auto& state) {
             state.running = BaccaratPlanRunningCard{.detail = "計畫進行中",
                                                     .detailColour = JixColourKey::blue,
                                                     .suggestion = "建議莊 25.00",
                                                     .baseline = "起始 1000.00",
                                                     .change = "本次餘額變動 +0.00",
                                                     .progress = 0.25,
                                                     .distance = "距離目標 1000.00 · 可承受虧損 500.00"};
             state.notices = {{"上一筆手動下注尚待結果核對，暫停開始新計畫。"},
                              {"本次本金不能高於目前可用餘額。", JixColourKey::pink}};
           }},
          {"a running plan without a suggestion",
           [](auto& state) {
             state.running =
                 BaccaratPlanRunningCard{.detail = "已暫停", .detailColour = JixColourKey::gold, .progress = 0.5};
             state.notices = {{"手動紀錄儲存待處理，已暫停新計畫。"}};
           }},
      });
}

// A stage, a notice or the running card that stays is bound in place: the next state's texts and
// marks show in the widgets already there.
TEST(BaccaratPlanPanelBindingTest, RepeatedPartsAreBoundInPlace) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  // Read without observe and then edited by hand, so the render shows exactly these values.
  BaccaratPlanPanelState state = model.state();
  state.draft.sizing = JixBaccaratStakeStyle::ladder;
  state.ladderTiles = {{"第 1 階", "10.00", true}, {"第 2 階", "20.00"}};
  state.notices = {{"第一則"}, {"第二則"}};
  state.running = BaccaratPlanRunningCard{.detail = "計畫進行中", .suggestion = "建議莊 25.00", .progress = 0.25};
  BaccaratPlanPanel panel(model);
  panel.render(state);
  // A snapshot of every widget pointer, used to prove the next render reuses them all.
  const std::vector<Gtk::Widget*> before = test::widgetsUnder(panel);
  Gtk::Widget* secondTile = test::findWidget(panel, "baccarat-plan-ladder-preview-2");
  ASSERT_NE(secondTile, nullptr);

  // Same counts with new amounts, and the current mark moves to stage 2.
  state.ladderTiles = {{"第 1 階", "12.00"}, {"第 2 階", "24.00", true}};
  state.notices = {{"第三則", JixColourKey::pink}, {"第二則"}};
  state.running->detail = "停利已近";
  state.running->suggestion = "建議閒 30.00";
  state.running->progress = 0.75;
  panel.render(state);

  // The widget list is identical: nothing was rebuilt even though every text and mark changed.
  EXPECT_EQ(test::widgetsUnder(panel), before);
  EXPECT_TRUE(secondTile->has_css_class("current"));
  EXPECT_FALSE(test::findWidget(panel, "baccarat-plan-ladder-preview-1")->has_css_class("current"));
  EXPECT_TRUE(test::showsText(*secondTile, "24.00"));
  for (const std::string text : {"第三則", "停利已近", "建議閒 30.00"}) {
    EXPECT_TRUE(test::showsText(panel, text)) << text;
  }
  EXPECT_EQ(test::labelText(test::findWidget(panel, BaccaratPlanPanelState::kSuggestionId)), "建議閒 30.00");

  // One stage more and one notice less: the kept ones stay, the new stage is named by its place.
  state.ladderTiles.push_back({"第 3 階", "36.00"});
  // One notice less and one stage more in the same render.
  state.notices.pop_back();
  panel.render(state);
  // Tiles are named by position, so stage 2 keeps both its widget and its name.
  EXPECT_EQ(test::findWidget(panel, "baccarat-plan-ladder-preview-2"), secondTile);
  ASSERT_NE(test::findWidget(panel, "baccarat-plan-ladder-preview-3"), nullptr);
  EXPECT_TRUE(test::showsText(panel, "第三則"));
  EXPECT_FALSE(test::showsText(panel, "第二則"));
}

// The pause button appears with a running plan; pressed after later renders, it pauses that plan.
TEST(BaccaratPlanPanelBindingTest, TheKeptPauseButtonPausesTheRunningPlan) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  // A fixed 10.00 banker plan started in the store, so the first state already shows the pause
  // button.
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  model.observe();
  BaccaratPlanPanel panel(model);
  BaccaratPlanPanelState state = model.state();
  ASSERT_TRUE(state.showsPause);
  panel.render(state);
  // Finds the pause button by its label among all widgets under the panel; null when there is
  // none.
  const auto pauseButton = [&panel]() -> Gtk::Button* {
    for (Gtk::Widget* widget : test::widgetsUnder(panel)) {
      auto* button = dynamic_cast<Gtk::Button*>(widget);
      if (button != nullptr && button->get_label() == BaccaratPlanPanelState::kPauseTitle) return button;
    }
    return nullptr;
  };
  Gtk::Button* pause = pauseButton();
  ASSERT_NE(pause, nullptr);
  state.balance = "990.00";
  panel.render(state);
  // The same button object survives a render that only changes the balance.
  ASSERT_EQ(pauseButton(), pause);
  // Emits clicked on the underlying GObject, as a press would, without needing the panel in a
  // window.
  g_signal_emit_by_name(pause->gobj(), "clicked");
  EXPECT_FALSE(fixture.store().budgetSession()) << "the press reached the store";
  // Rendering the model's state after the pause removes the button.
  panel.render(model.state());
  EXPECT_EQ(pauseButton(), nullptr);
}

}  // namespace
}  // namespace jix::baccarat
