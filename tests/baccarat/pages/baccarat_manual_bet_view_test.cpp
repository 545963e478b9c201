// The manual bet controls bind each state to the lines they show: a new stage changes texts in
// the same widgets, a line or the record button is made when it appears and removed when it
// goes, and the kept record button records the hint that is current when it is pressed.
#include "baccarat/pages/baccarat_manual_bet_view.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_plan_fixture.hpp"
#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

using Controls = BaccaratManualBetControlsState;

// Starting from a recordable first stage, each step replaces the whole state, and the helper
// compares what the kept view shows after rendering it with what a new view made on that state
// shows.
TEST(BaccaratManualBetControlsViewTest, AKeptViewShowsWhatANewViewShowsForEveryState) {
  using Step = test::ViewStep<Controls>;
  // Builds a step action that assigns `next` wholesale, so fields left out of its designated
  // initializer fall back to their defaults.
  const auto becomes = [](Controls next) { return [next](Controls& state) { state = next; }; };
  test::BaccaratPlanFixture fixture;
  test::expectKeptViewShowsWhatANewViewShows(
      [&fixture] { return std::make_unique<BaccaratManualBetControls>(fixture.store()); },
      Controls{.stageLine = "第 1 / 4 階 · 輸後升階", .showsRecordButton = true, .recordEnabled = true},
      std::vector<Step>{
          {"the next stage, not yet recordable",
           becomes({.stageLine = "第 2 / 4 階 · 輸後升階", .showsRecordButton = true, .recordEnabled = false}), true},
          {"a bet being saved",
           becomes({.stageLine = "第 2 / 4 階 · 輸後升階", .showsRecordButton = true, .saving = true})},
          {"a bet waiting for its result", becomes({.stageLine = "第 2 / 4 階 · 輸後升階",
                                                    .waitingLine = "已記錄手動下注 20.00 · 莊，等待同局核對。"})},
          {"a failed save beside the stage",
           becomes({.stageLine = "第 1 / 4 階 · 輸後升階", .showsRecordButton = true, .showsSaveWarning = true})},
          {"a pending bet without a run", becomes({.showsPendingNotice = true})},
          {"a pending bet and a failed save", becomes({.showsPendingNotice = true, .showsSaveWarning = true})},
          {"nothing", becomes({})},
      });
}

// A pending notice alone makes the controls visible; an empty state hides the whole widget rather
// than leaving an empty box.
TEST(BaccaratManualBetControlsViewTest, NothingToShowHidesTheControls) {
  test::BaccaratPlanFixture fixture;
  BaccaratManualBetControls controls(fixture.store());
  controls.render({.showsPendingNotice = true});
  EXPECT_TRUE(controls.get_visible());
  controls.render({});
  EXPECT_FALSE(controls.get_visible());
}

// The controls are rendered with a disabled state first and then the real one, so the button made
// for the first state must be the one reused and pressed; the sheet it opens must match the draft
// the store gives now.
TEST(BaccaratManualBetControlsViewTest, TheKeptRecordButtonRecordsTheCurrentHint) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker, 1'000)));
  // The store's own state after a banker ladder of 1'000 cents starts; the test relies on it
  // showing the record button.
  const Controls current = BaccaratManualBetModel::controls(fixture.store());
  ASSERT_TRUE(current.showsRecordButton);
  Gtk::Window window;
  BaccaratManualBetControls controls(fixture.store());
  window.set_child(controls);
  // A copy with recording disabled and a different stage line, so the first render differs from
  // the current one.
  Controls disabled = current;
  disabled.recordEnabled = false;
  disabled.stageLine = "第 9 階";
  controls.render(disabled);
  auto* button = dynamic_cast<Gtk::Button*>(test::findWidget(controls, Controls::kRecordId));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->get_sensitive());

  controls.render(current);
  // Pointer equality shows the button was kept, not rebuilt.
  ASSERT_EQ(test::findWidget(controls, Controls::kRecordId), button) << "the button is the one shown before";
  EXPECT_EQ(button->get_sensitive(), current.recordEnabled);
  EXPECT_TRUE(test::showsText(controls, *current.stageLine));
  // Emitting clicked runs the button's handler as a press would.
  g_signal_emit_by_name(button->gobj(), "clicked");
  ASSERT_NE(controls.sheet(), nullptr);
  const std::optional<BaccaratManualBetDraft> draft = BaccaratManualBetModel::draft(fixture.store());
  ASSERT_TRUE(draft);
  // Round and stake of the opened sheet match a draft asked of the store after the click.
  EXPECT_EQ(controls.sheet()->model().draft().round, draft->round);
  EXPECT_EQ(controls.sheet()->model().draft().stake, draft->stake);
  window.unset_child();
}

// With the profile's files the bet is written on the ladder's writer: the sheet stays open with
// its confirm button saying so, and closes once the write is back.
TEST(BaccaratManualBetControlsViewTest, TheSheetShowsTheBetBeingSavedAndClosesOnceItIsWritten) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.store().switchMember("0123456789abcdef01234567", std::nullopt));
  fixture.store().flushHistoryWrites();
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker, 1'000)));
  fixture.store().flushHistoryWrites();
  Gtk::Window window;
  BaccaratManualBetControls controls(fixture.store());
  window.set_child(controls);
  // record() opens the sheet directly, without going through the button.
  controls.record();
  ASSERT_NE(controls.sheet(), nullptr);
  auto* confirm =
      dynamic_cast<Gtk::Button*>(test::findWidget(*controls.sheet(), BaccaratManualBetSheetTexts::kConfirmId));
  ASSERT_NE(confirm, nullptr);
  // The confirm button is pressed through its clicked signal, so the test covers the sheet's own
  // handling of the press.
  g_signal_emit_by_name(confirm->gobj(), "clicked");
  ASSERT_NE(controls.sheet(), nullptr) << "open while the bet is written";
  EXPECT_EQ(confirm->get_label(), "儲存中…");
  EXPECT_FALSE(confirm->get_sensitive()) << "no second press records it twice";

  // The flush completes the write; the controls drop the sheet and the journal holds exactly one
  // bet.
  fixture.store().flushHistoryWrites();
  EXPECT_EQ(controls.sheet(), nullptr);
  EXPECT_EQ(fixture.store().ladderJournal().runs.at(0).bets.size(), 1u);
  window.unset_child();
}

}  // namespace
}  // namespace jix::baccarat
