// The Gods-of-War picker over a real strategy store: kept across plans, and its custom form bound
// in place as its draft changes.
#include "strategy/pages/gods_war_plan_picker_view.hpp"

#include <glibmm/main.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "strategy/store/jix_gods_war_evaluator.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::strategy {
namespace {

class GodsWarPlanPickerViewTest : public ::testing::Test {
 protected:
  // The picker renders on an idle turn.
  static void idle() {
    auto context = Glib::MainContext::get_default();
    while (context->iteration(false)) {
    }
  }

  static void click(Gtk::Widget& picker, const std::string& name) {
    Gtk::Widget* button = test::findWidget(picker, name);
    ASSERT_NE(button, nullptr) << name;
    g_signal_emit_by_name(button->gobj(), "clicked");
    idle();
  }

  // The `index`th segment of the segmented picker `name`.
  static void choose(Gtk::Widget& picker, const std::string& name, int index) {
    Gtk::Widget* segment = test::findWidget(picker, name)->get_first_child();
    for (int i = 0; i < index; ++i) segment = segment->get_next_sibling();
    g_signal_emit_by_name(segment->gobj(), "clicked");
    idle();
  }

  platform::FakeClock clock_{1'700'000'000'000};
  platform::MemoryDefaults defaults_;
  JixStrategyStore store_{defaults_, clock_};
  int activations_ = 0;
};

// A picker kept across the plans of the store shows at each step what a picker made for that step
// shows, with the same widgets.
TEST_F(GodsWarPlanPickerViewTest, AKeptPickerShowsWhatANewPickerShowsAcrossPlans) {
  GodsWarPlanPicker kept(
      store_, false, [this] { ++activations_; }, std::nullopt);
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps{
      {"the Thor watch started by its tile", [&] { click(kept, "gods-plan-thorWatch"); }},
      {"the Seth watch started elsewhere",
       [&] {
         ASSERT_TRUE(store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals,
                                  settings(JixGodsWarPreset::sethWatch)));
       }},
      {"another game's plan",
       [&] { ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {})); }},
      {"stopped", [&] { store_.stop(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::vector<Gtk::Widget*> before = test::widgetsUnder(kept);
    step.change();
    idle();
    GodsWarPlanPicker fresh(store_, false, {}, std::nullopt);
    EXPECT_EQ(test::describeShown(kept), test::describeShown(fresh));
    EXPECT_EQ(test::widgetsUnder(kept), before);
  }
  EXPECT_EQ(activations_, 1);
}

// The form's controls stay while the draft moves; the stepper's range follows the window, and a
// value the narrower range cuts is the stepper's, not a choice the draft takes.
TEST_F(GodsWarPlanPickerViewTest, TheCustomFormFollowsItsDraftInPlace) {
  GodsWarPlanPicker picker(store_, true, {}, std::nullopt);
  EXPECT_EQ(test::findWidget(picker, "gods-custom-settings"), nullptr);
  click(picker, "gods-plan-custom");
  ASSERT_NE(test::findWidget(picker, "gods-custom-settings"), nullptr);
  auto* zero = dynamic_cast<Gtk::Switch*>(test::findWidget(picker, "gods-zero-toggle"));
  ASSERT_NE(zero, nullptr);
  if (!zero->get_active()) {
    zero->set_active(true);
    idle();
  }
  choose(picker, "gods-window-picker", 2);
  auto* spin = dynamic_cast<Gtk::SpinButton*>(test::findWidget(picker, "gods-zero-limit"));
  ASSERT_NE(spin, nullptr);
  double lowest = 0;
  double highest = 0;
  spin->get_range(lowest, highest);
  EXPECT_EQ(highest, 100);
  spin->set_value(40);
  idle();
  EXPECT_TRUE(test::showsText(picker, "連續 40 局零派彩"));
  EXPECT_FALSE(test::showsText(picker, GodsWarPlanPickerModel::kInvalidText));

  choose(picker, "gods-window-picker", 0);
  EXPECT_EQ(test::findWidget(picker, "gods-zero-limit"), spin);
  spin->get_range(lowest, highest);
  EXPECT_EQ(highest, 30);
  EXPECT_EQ(spin->get_value_as_int(), 30);
  EXPECT_TRUE(test::showsText(picker, "連續 40 局零派彩"));
  EXPECT_TRUE(test::showsText(picker, GodsWarPlanPickerModel::kInvalidText));
  EXPECT_FALSE(test::findWidget(picker, "gods-custom-start")->get_sensitive());

  zero->set_active(false);
  idle();
  EXPECT_EQ(test::findWidget(picker, "gods-zero-toggle"), zero);
  EXPECT_EQ(test::findWidget(picker, "gods-zero-limit"), nullptr);
  EXPECT_FALSE(test::showsText(picker, GodsWarPlanPickerModel::kInvalidText));
  EXPECT_TRUE(test::findWidget(picker, "gods-custom-start")->get_sensitive());

  click(picker, "gods-plan-custom");
  EXPECT_EQ(test::findWidget(picker, "gods-custom-settings"), nullptr);
}

}  // namespace
}  // namespace jix::strategy
