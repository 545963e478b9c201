/*
 * Drives SlotSymbolDockStatusModel through the shared store fixture. Each test signs in with
 * switchMember, saves a rule with set, feeds reader packets through receive, and then reads either
 * the dock's derived state or its shows() gate. The expected strings pin down the headline
 * priority: an alert wins over a match, and a match wins over the reader state. They also fix the
 * chip count lines, the compact detail line and how the headline splits into lines.
 */
#include "symbols/pages/slot_symbol_dock_status_model.hpp"

#include <gtest/gtest.h>

#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using SlotSymbolDockStatusTest = SlotSymbolStoreTest;

TEST_F(SlotSymbolDockStatusTest, ShowsTheAlertThenTheMatchThenTheReader) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(store().set(rule({{"eye", 2}, {"coin", 3}}), "seth", now()));

  auto idle = SlotSymbolDockStatusModel::state(store(), "seth", false);
  EXPECT_EQ(idle.headline, "等待連接遊戲");
  EXPECT_EQ(idle.icon, "eye.fill");
  ASSERT_EQ(idle.chips.size(), 2U);
  EXPECT_EQ(idle.chips[0].countLine, "— / 2");
  EXPECT_FALSE(idle.detail);
  const auto compactIdle = SlotSymbolDockStatusModel::state(store(), "seth", true);
  EXPECT_EQ(compactIdle.detail, "眼睛 至少2個 · 金幣 至少3個");
  EXPECT_TRUE(compactIdle.chips.empty());
  EXPECT_EQ(compactIdle.spacing, 2);

  // The expected texts show this board holds two eye cells and three coin cells, so both
  // conditions are met at once.
  const auto shown = board({4, 4, 1, 1, 1}, "spin-1", now());
  ASSERT_TRUE(receive(ready(shown)));
  store().refreshClock();
  const auto alerting = SlotSymbolDockStatusModel::state(store(), "seth", false);
  EXPECT_EQ(alerting.headline, "圖案達標");  // the alert wins over the match
  EXPECT_EQ(alerting.icon, "bell.badge.fill");
  EXPECT_TRUE(alerting.tinted);
  EXPECT_EQ(alerting.chips[0].countLine, "2 / 2");
  EXPECT_EQ(alerting.latest, "最近達標 · 眼睛 2/2 · 金幣 3/3");
  EXPECT_EQ(SlotSymbolDockStatusModel::state(store(), "seth", true).detail, "眼睛 2/2 · 金幣 3/3");

  // Twelve seconds on, the board still on screen only matches.
  for (int i = 0; i < 4; ++i) {
    // Four 3,000 ms steps reach 12,000 ms after the board settled, which is when the alert ends.
    // Re-sending the same board keeps it current, so the headline falls back to the match.
    clock_.advanceMs(3'000);
    ASSERT_TRUE(receive(ready(shown)));
  }
  store().refreshClock();
  const auto matching = SlotSymbolDockStatusModel::state(store(), "seth", false);
  EXPECT_EQ(matching.headline, "目前盤面已達標");
  EXPECT_FALSE(matching.tinted);
  EXPECT_EQ(matching.latest, alerting.latest);
}

TEST_F(SlotSymbolDockStatusTest, IsShownOnlyForAnEnabledRuleWithoutAConflictOrASettingsProblem) {
  EXPECT_FALSE(SlotSymbolDockStatusModel::shows(store(), std::nullopt));
  store().switchMember(kKey, now());
  EXPECT_FALSE(SlotSymbolDockStatusModel::shows(store(), "seth"));  // no rule yet
  ASSERT_TRUE(store().set(rule({{"eye", 2}}), "seth", now()));
  EXPECT_TRUE(SlotSymbolDockStatusModel::shows(store(), "seth"));
  EXPECT_FALSE(SlotSymbolDockStatusModel::shows(store(), "odin"));
  auto first = eyes(1);
  ASSERT_TRUE(receive(ready(first)));
  first.isNew = false;
  ASSERT_TRUE(receive(ready(first)));
  EXPECT_FALSE(SlotSymbolDockStatusModel::shows(store(), "seth"));  // board conflict
  store().resetConnection(now());
  // The rename fault makes the pause's save fail, which leaves an open settings issue for seth.
  calls_.fault = jix::test::FaultyCalls::Fault::rename;
  ASSERT_FALSE(store().pause("seth"));
  EXPECT_FALSE(SlotSymbolDockStatusModel::shows(store(), "seth"));  // settings problem
}

TEST_F(SlotSymbolDockStatusTest, SplitsTheStatusLineIntoLines) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(store().set(rule({{"eye", 2}}), "seth", now()));
  auto blocked = waiting();
  blocked["state"] = "blocked";
  ASSERT_TRUE(receive(blocked));
  // The blocked reader's headline comes back as two lines split at the newline.
  EXPECT_EQ(SlotSymbolDockStatusModel::state(store(), "seth", false).headline, "遊戲已斷線\n圖案提醒暫停");
  // odin has no profile, so its state carries no chips.
  EXPECT_TRUE(SlotSymbolDockStatusModel::state(store(), "odin", false).chips.empty());
}

}  // namespace
}  // namespace jix::symbols::test
