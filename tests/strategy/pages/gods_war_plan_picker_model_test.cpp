/*
 * Drives GodsWarPlanPickerModel over a real JixStrategyStore on in-memory defaults and a fake
 * clock, counting each call of the activation callback it is given. Preset taps start a plan and
 * mark their tile, while the custom tile only folds its form open and shut. The custom form is
 * valid only with at least one signal on and a zero limit that fits the window.
 */
#include "strategy/pages/gods_war_plan_picker_model.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"

namespace jix::strategy {
namespace {

class GodsWarPlanPickerModelTest : public ::testing::Test {
 protected:
  platform::FakeClock clock_{1'700'000'000'000};
  platform::MemoryDefaults defaults_;
  JixStrategyStore store_{defaults_, clock_};
  int activations_ = 0;
  // Declared after store_ and activations_, so both already exist when the picker is built with
  // them.
  GodsWarPlanPickerModel picker_{store_, [this] { ++activations_; }};
};

TEST_F(GodsWarPlanPickerModelTest, PresetTapStartsAndMarksTheTile) {
  for (const auto& tile : picker_.tiles()) EXPECT_FALSE(tile.selected);
  picker_.tapPreset(JixGodsWarPreset::thorWatch);
  EXPECT_EQ(activations_, 1);
  const auto tile = picker_.tiles().front();
  EXPECT_TRUE(tile.selected);
  EXPECT_EQ(tile.subtitle, "已啟用 · 自動偵測");
  EXPECT_EQ(tile.trailingSymbol, "checkmark.circle.fill");
  EXPECT_EQ(tile.id, "gods-plan-thorWatch");
}

TEST_F(GodsWarPlanPickerModelTest, CustomTileFoldsWithoutStarting) {
  picker_.tapPreset(JixGodsWarPreset::custom);
  EXPECT_TRUE(picker_.showCustom());
  picker_.tapPreset(JixGodsWarPreset::custom);
  EXPECT_FALSE(picker_.showCustom());
  EXPECT_EQ(activations_, 0);
  EXPECT_FALSE(store_.enabled());
}

TEST_F(GodsWarPlanPickerModelTest, FormValidityFollowsSignalsAndWindow) {
  picker_.setZeroEnabled(false);
  picker_.setReturnEnabled(false);
  picker_.setFreeEnabled(false);
  EXPECT_FALSE(picker_.valid());
  picker_.setFreeEnabled(true);
  EXPECT_TRUE(picker_.valid());
  picker_.setZeroEnabled(true);
  picker_.setZeroLimit(40);  // window 30: the stepper stops at 30
  EXPECT_EQ(picker_.draft().zeroLimit, 30);
  // The limit of 60 is set under window 100, then the window narrows to 30. The draft keeps 60,
  // since only setZeroLimit clamps, and the form turns invalid instead.
  picker_.setWindow(100);
  picker_.setZeroLimit(60);
  picker_.setWindow(30);
  EXPECT_EQ(picker_.draft().zeroLimit, 60);
  EXPECT_FALSE(picker_.valid());
  // Refused while the form is invalid, so no activation is counted.
  picker_.startCustom();
  EXPECT_EQ(activations_, 0);
  picker_.setWindow(100);
  picker_.startCustom();
  EXPECT_EQ(activations_, 1);
  EXPECT_EQ(store_.settings().godsWar.preset, JixGodsWarPreset::custom);

  // A second model on the same store reopens the custom form with the stored limit of 60 once
  // appear() runs.
  GodsWarPlanPickerModel reopened{store_, [] {}};
  reopened.appear();
  EXPECT_TRUE(reopened.showCustom());
  EXPECT_EQ(reopened.draft().zeroLimit, 60);
}

}  // namespace
}  // namespace jix::strategy
