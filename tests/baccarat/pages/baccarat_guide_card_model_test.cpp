/*
 * Checks the guide card model's text rules. status() picks one status line from a ranked list of
 * conditions, and stakeLine() and netText() format cent amounts with labels. build() turns a
 * fixture store into a card state. The build tests drive one fixture from disconnected, to an open
 * table, to a started plan, to a settled round, and rebuild the card after each change so each
 * expectation reads the store's current state.
 */
#include "baccarat/pages/baccarat_guide_card_model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "baccarat/pages/baccarat_plan_fixture.hpp"

namespace jix::baccarat {
namespace {

// Each case starts from a watching, connected, actionable banker entry and changes only what it
// names. Where two conditions hold together, the case shows which one ranks higher: conflict over
// disconnection, a cancelled round over a win, disconnection over a terminal plan, and a terminal
// plan over a pause.
TEST(BaccaratGuideCardModelTest, TheStatusLadderTakesTheFirstRuleThatHolds) {
  BaccaratGuideEntry open;
  open.side = "banker";
  // These copies of the open entry differ only in their conflict flag and winner; tableStatus is
  // set on the inputs, not on the entry.
  BaccaratGuideEntry conflict = open;
  conflict.conflict = true;
  conflict.winner = "banker";
  BaccaratGuideEntry tie = open;
  tie.winner = "tie";
  BaccaratGuideEntry won = open;
  won.winner = "banker";

  const BaccaratGuideStatusInputs watching{.entry = open, .connected = true, .watching = true, .actionable = true};
  struct Case {
    const char* name;
    BaccaratGuideStatusInputs inputs;
    const char* expected;
  };
  // Returns a copy of the baseline with one change applied, so the baseline stays untouched
  // between cases.
  const auto with = [&](auto change) {
    BaccaratGuideStatusInputs inputs = watching;
    change(inputs);
    return inputs;
  };
  // The "fixed" case is the unchanged baseline: watching and actionable with no winner yet.
  // "closed" differs from it only in actionable.
  const Case cases[] = {
      {"no entry", with([](auto& in) { in.entry.reset(), in.conditionReason = "reason"; }), "reason"},
      {"conflict before a lost connection", with([&](auto& in) { in.entry = conflict, in.connected = false; }),
       "資料衝突・待核對"},
      {"cancelled round before the comparison", with([&](auto& in) { in.entry = won, in.tableStatus = 102; }),
       "本局取消・階數保持"},
      {"tie", with([&](auto& in) { in.entry = tie; }), "和局"},
      {"won", with([&](auto& in) { in.entry = won; }), "提示方向符合"},
      {"disconnected", with([](auto& in) { in.connected = false, in.terminal = true; }), "連線中斷・保留原提示"},
      {"terminal", with([](auto& in) { in.terminal = true, in.watching = false; }), "計畫已達停止條件"},
      {"paused", with([](auto& in) { in.watching = false; }), "已暫停・保留原提示"},
      {"fixed", watching, "本局已固定"},
      {"closed", with([](auto& in) { in.actionable = false; }), "已封盤・等待結果"},
  };
  for (const Case& c : cases) EXPECT_EQ(BaccaratGuideCardModel::status(c.inputs), c.expected) << c.name;
}

// Amounts are in cents: 2'500 prints as 25.00 and -1'250 as -12.50, and zero still carries a plus
// sign. A missing stake reads as direction only in both layouts. The compact layout drops the
// "this round" prefix of a current hint, and a kept hint reads as original in both layouts.
TEST(BaccaratGuideCardModelTest, StakeAndNetTextsAlwaysSayWhatTheyAre) {
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(std::nullopt, true), "僅方向觀察");
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(2'500, true), "本局提示單注 25.00");
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(2'500, false), "原提示單注 25.00");
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(2'500, true, BaccaratGuideLayout::compact), "提示單注 25.00");
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(2'500, false, BaccaratGuideLayout::compact), "原提示單注 25.00");
  EXPECT_EQ(BaccaratGuideCardModel::stakeLine(std::nullopt, true, BaccaratGuideLayout::compact), "僅方向觀察");
  EXPECT_EQ(BaccaratGuideCardModel::netText(0), "本次餘額變動 +0.00");
  EXPECT_EQ(BaccaratGuideCardModel::netText(-1'250), "本次餘額變動 -12.50");
}

TEST(BaccaratGuideCardModelTest, AStartedPlanShowsItsFixedHintStepsAndProgress) {
  test::BaccaratPlanFixture fixture;
  // A fresh fixture has no open table, so the card names no table, waits for a connection and
  // offers no start button, but it does give a reason.
  BaccaratGuideCardState card = BaccaratGuideCardModel::build(fixture.store());
  EXPECT_EQ(card.tableLine, "尚未進桌");
  EXPECT_EQ(card.watchChip, "等待連線");
  EXPECT_FALSE(card.startTitle) << "no start button while disconnected";
  ASSERT_TRUE(card.reason);

  ASSERT_TRUE(fixture.openTable());
  // Starting a banker plan at the open table fixes a hint for round 1001, which the rebuilt card
  // shows below.
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  card = BaccaratGuideCardModel::build(fixture.store());
  EXPECT_EQ(card.tableLine, "7 桌");
  EXPECT_EQ(card.watchChip, "觀察中");
  EXPECT_EQ(card.watchColour, JixColourKey::accent);
  ASSERT_TRUE(card.hasEntry);
  EXPECT_EQ(card.side, "莊");
  EXPECT_EQ(card.status, "本局已固定");
  EXPECT_EQ(card.stakeLine, "本局提示單注 10.00");
  EXPECT_EQ(card.roundLine, "局號 1001 · 公開路單條件");
  EXPECT_FALSE(card.showsKeptHint);
  EXPECT_FALSE(card.showsStrategyPicker) << "a running plan fixes the strategy";
  EXPECT_EQ(card.progressLeft, "本次餘額變動 +0.00");
  EXPECT_EQ(card.progressRight, "距目標 1000.00");
  // The first three steps are done once the hint is fixed; the fourth waits for the round's
  // result.
  const bool stepsDone[] = {true, true, true, false};
  for (std::size_t index = 0; index < card.steps.size(); ++index) {
    EXPECT_EQ(card.steps[index].done, stepsDone[index]) << card.steps[index].title;
  }

  EXPECT_EQ(card.compactHeader, "7 桌 · 本局觀察");
  EXPECT_EQ(card.compactStakeLine, "提示單注 10.00");
  EXPECT_EQ(card.compactRoundLine, "局號 1001 · 平注莊家") << "the compact details name the hint's stored strategy";

  // Publishing a player win for round 1001 settles the banker hint as not matching and completes
  // the last step.
  ASSERT_TRUE(fixture.table("1001", 107, test::playerWin()));
  card = BaccaratGuideCardModel::build(fixture.store());
  EXPECT_EQ(card.status, "提示方向未符");
  EXPECT_TRUE(card.steps[3].done);
}

TEST(BaccaratGuideCardModelTest, TheCompactStartButtonOnlyOffersANewWatch) {
  test::BaccaratPlanFixture fixture;
  BaccaratGuideCardState card = BaccaratGuideCardModel::build(fixture.store());
  EXPECT_EQ(card.compactHeader, "本局觀察");
  EXPECT_FALSE(card.compactStartTitle) << "nothing to start while disconnected";

  ASSERT_TRUE(fixture.openTable());
  card = BaccaratGuideCardModel::build(fixture.store());
  ASSERT_FALSE(card.hasEntry);
  EXPECT_EQ(card.startTitle, "開始觀察本局");
  EXPECT_EQ(card.compactStartTitle, "開始觀察本局");

  // A plan that follows the banker locks a hint for the open round; stopping the plan stops the
  // watch but keeps the entry, and only the full card offers to resume it.
  ASSERT_TRUE(fixture.store().startBudget(
      test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker, 1'000)));
  ASSERT_TRUE(fixture.store().currentGuideEntry());
  fixture.store().stopBudget();
  card = BaccaratGuideCardModel::build(fixture.store());
  ASSERT_TRUE(card.hasEntry);
  EXPECT_EQ(card.startTitle, "繼續觀察");
  EXPECT_FALSE(card.compactStartTitle);
}

}  // namespace
}  // namespace jix::baccarat
