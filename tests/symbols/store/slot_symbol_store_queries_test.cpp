/*
 * Uses the slot symbol store fixture, which provides a store, a controllable clock and helpers
 * that build reader packets, to check reader freshness, the active game and the status texts. Each
 * status row rebuilds the store, switches to the fixture member and stores a rule before any
 * report arrives, then reads stateText for the row's game.
 */
#include <gtest/gtest.h>

#include <functional>

#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using platform::json::Value;

using SlotSymbolQueriesTest = SlotSymbolStoreTest;

TEST_F(SlotSymbolQueriesTest, AReaderIsFreshForJustUnderFourSeconds) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(receive(waiting()));
  const auto at = store().current("seth")->at;
  // Freshness covers [at, at + 4,000): 3,999 ms later is fresh, 4,000 ms is not. A time before at
  // is not fresh, and another game is never fresh.
  EXPECT_TRUE(store().isFresh("seth", at));
  EXPECT_TRUE(store().isFresh("seth", at + 3'999));
  EXPECT_FALSE(store().isFresh("seth", at + 4'000));
  EXPECT_FALSE(store().isFresh("seth", at - 1));
  EXPECT_FALSE(store().isFresh("thor", at));
  EXPECT_EQ(store().activeGame(), "seth");
  // activeGame takes no time argument, so after advancing the fixture clock by 4,000 ms it reports
  // no game.
  clock_.advanceMs(4'000);
  EXPECT_FALSE(store().activeGame());
}

TEST_F(SlotSymbolQueriesTest, TheStatusLineFollowsTheReader) {
  // Builds a ready board packet for the two-mode game, whose board is in the given mode.
  const auto godsWaiting = [&](const std::string& mode) {
    auto body = packet("board", "GodsofWarThorVSSeth");
    body["state"] = "ready";
    auto shown = eyes(1, "g-" + mode);
    shown.mode = mode;
    body["board"] = shown.toJson();
    return body;
  };
  struct Row {
    const char* name;
    std::string game;
    std::function<Value()> report;  // none: no report at all
    std::string expected;
  };
  const Row rows[] = {
      {"no reader", "seth", {}, "等待連接遊戲"},
      {"unsupported", "seth",
       [&] {
         auto b = waiting();
         b["state"] = "unsupported";
         return b;
       },
       "此版本的盤面尚未支援"},
      {"blocked", "seth",
       [&] {
         auto b = waiting();
         b["state"] = "blocked";
         return b;
       },
       "遊戲已斷線 · 圖案提醒暫停"},
      {"spinning", "seth",
       [&] {
         auto b = waiting();
         b["state"] = "spinning";
         return b;
       },
       "轉動中 · 等待盤面停穩"},
      {"swipe", "seth", [&] { return waiting("seth", "waiting-visible-swipe"); }, "請在遊戲內向上滑動"},
      {"orientation", "seth", [&] { return waiting("seth", "waiting-visible-orientation"); }, "請依遊戲提示轉動手機"},
      {"logo", "seth", [&] { return waiting("seth", "waiting-visible-logo"); }, "遊戲載入中 · 提醒稍候接續"},
      {"other waiting", "seth", [&] { return waiting("seth", "waiting-board"); }, "正在辨識盤面"},
      {"a board of the other mode", "GodsofWarThorVSSeth", [&] { return godsWaiting("seth"); }, "等待雷神模式"},
      {"a new board", "seth", [&] { return ready(eyes(1)); }, "圖案自動偵測中"},
      {"a board not new", "seth",
       [&] {
         auto b = eyes(1);
         b.isNew = false;
         return ready(b);
       },
       "已啟用 · 等待新盤面"},
  };
  for (const auto& row : rows) {
    makeStore();
    store().switchMember(kKey, now());
    auto thorRule = rule({{"eye", 3}});
    // On the two-mode game, the rule must carry a mode to be valid, so it watches thor. A seth
    // board then yields the text waiting for the other mode.
    if (row.game != "seth") thorRule.mode = "thor";
    ASSERT_TRUE(store().set(thorRule, row.game, now())) << row.name;
    // Rows without a report leave a stored rule and no reader, which gives the waiting-to-connect
    // text.
    if (row.report) {
      ASSERT_TRUE(receive(row.report())) << row.name;
    }
    EXPECT_EQ(store().stateText(row.game), row.expected) << row.name;
  }
  // A fresh store without any rule gives the setup prompt, no compact status and no dock warning.
  makeStore();
  EXPECT_EQ(store().stateText("seth"), "選圖案，設定達標提醒");
  EXPECT_FALSE(store().compactStatus("seth"));
  EXPECT_FALSE(store().dockWarning(false));
}

}  // namespace
}  // namespace jix::symbols::test
