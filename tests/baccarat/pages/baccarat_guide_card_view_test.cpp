// The guide card binds each new state to the parts it already shows: in both layouts a card kept
// across a run of states shows at every step what a card made for that step shows, keeps its
// widgets where only texts changed, and shows exactly its first state when that comes back.
#include "baccarat/pages/baccarat_guide_card_view.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_guide_card_model.hpp"
#include "baccarat/pages/baccarat_plan_fixture.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

// For each step, the kept card is rendered with the changed state and compared with a fresh card
// given the same state. It is then rendered with the base again and compared with its first
// description. Every step starts from the base, not from the previous step, and the whole run is
// repeated for both layouts.
TEST(BaccaratGuideCardViewTest, AKeptCardShowsWhatANewCardShowsForEveryState) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  const BaccaratGuideCardState base = BaccaratGuideCardModel::build(fixture.store());
  ASSERT_FALSE(base.steps.empty());

  // sameShape marks a change of texts, colours and one step's done flag only; for such a step the
  // kept card must also keep the same widget pointers.
  struct Step {
    const char* name;
    std::function<void(BaccaratGuideCardState&)> change;
    bool sameShape;
  };
  const std::vector<Step> steps{
      {"new texts",
       [](auto& state) {
         state.watchChip = "已暫停";
         state.watchColour = JixColourKey::grey;
         state.tableLine = "9 桌";
         state.status = "等待開牌";
         state.side = "閒";
         state.sideColour = JixColourKey::pink;
         state.compactHeader = "9 桌 · 本局觀察";
         state.steps.front().done = !state.steps.front().done;
       },
       true},
      {"a reason without an entry",
       [](auto& state) {
         state.reason = "請先選擇桌台";
         state.hasEntry = false;
         state.compactStartTitle = "開始觀察";
         state.startTitle = "開始觀察";
         state.startEnabled = true;
       },
       false},
      {"the strategy picker",
       [](auto& state) {
         state.showsStrategyPicker = true;
         state.strategies = {JixBaccaratPlanStrategy::patterns, JixBaccaratPlanStrategy::banker};
         state.selectedStrategy = JixBaccaratPlanStrategy::banker;
       },
       false},
      {"kept and paused notes",
       [](auto& state) {
         state.showsKeptHint = true;
         state.showsPausedNote = true;
       },
       false},
      {"no progress",
       [](auto& state) {
         state.progressLeft.reset();
         // Dropping the last step and the progress text shrinks the card, so this step is not
         // expected to keep its widgets.
         state.steps.pop_back();
       },
       false},
  };
  for (const auto layout : {BaccaratGuideLayout::full, BaccaratGuideLayout::compact}) {
    const char* layoutName = layout == BaccaratGuideLayout::full ? "full" : "compact";
    // The kept card is made once per layout and lives across all steps, so every later render
    // works on its existing widgets.
    BaccaratGuideCard kept(fixture.store(), {}, layout);
    kept.render(base);
    const std::vector<std::string> first = jix::test::describeShown(kept);
    for (const Step& step : steps) {
      BaccaratGuideCardState next = base;
      step.change(next);
      // Widgets are captured before the render so that a same-shape step can prove no widget was
      // made or replaced.
      const std::vector<Gtk::Widget*> before = jix::test::widgetsUnder(kept);
      kept.render(next);
      BaccaratGuideCard fresh(fixture.store(), {}, layout);
      fresh.render(next);
      EXPECT_EQ(jix::test::describeShown(kept), jix::test::describeShown(fresh)) << layoutName << ": " << step.name;
      if (step.sameShape) {
        EXPECT_EQ(jix::test::widgetsUnder(kept), before) << layoutName << ": " << step.name;
      }
      kept.render(base);
      EXPECT_EQ(jix::test::describeShown(kept), first) << layoutName << ": back from " << step.name;
    }
  }
}

}  // namespace
}  // namespace jix::baccarat
