/*
 * Tests the context value types: the freshness window of a context per game, round validity for
 * slot and baccarat plans, the indicator texts of a result, and ladder progress per stage. Each
 * check builds a plain value, sets a few fields and calls one member, with table-driven rows for
 * the edges.
 */
#include "strategy/store/jix_strategy_context.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {
namespace {

// Baccarat stays fresh below 6,000 ms of age and slot games below 4,000 ms; an age of 0 is fresh,
// while a negative age or a disconnected context is never fresh.
TEST(JixStrategyContext, FreshnessHasExactEdgesPerGame) {
  struct Row {
    const char* name;
    JixStrategyGame game;
    bool connected;
    std::int64_t age;  // now − receivedAt
    bool fresh;
  };
  const Row rows[] = {
      {"baccarat 5,999 ms", JixStrategyGame::baccarat, true, 5'999, true},
      {"baccarat 6,000 ms", JixStrategyGame::baccarat, true, 6'000, false},
      {"slot 3,999 ms", JixStrategyGame::seth1, true, 3'999, true},
      {"slot 4,000 ms", JixStrategyGame::godsWar, true, 4'000, false},
      {"same moment", JixStrategyGame::thor1, true, 0, true},
      {"received in the future", JixStrategyGame::baccarat, true, -1, false},
      {"disconnected", JixStrategyGame::baccarat, false, 0, false},
  };
  for (const auto& row : rows) {
    JixStrategyContext context;
    context.game = row.game;
    context.connected = row.connected;
    context.receivedAt = 1'000'000;
    EXPECT_EQ(context.fresh(1'000'000 + row.age), row.fresh) << row.name;
  }
  JixStrategyContext far;
  far.connected = true;
  // The widest possible gap between receivedAt and now must read as stale rather than overflowing
  // into a small age.
  far.receivedAt = std::numeric_limits<std::int64_t>::min();
  EXPECT_FALSE(far.fresh(std::numeric_limits<std::int64_t>::max()));
}

TEST(JixStrategyRound, ValidityDependsOnThePlanFamily) {
  // Start 10, settle 20, cost 100 and payout 0 make a valid slot round; a zero cost or a settle
  // time before the start makes it invalid.
  const JixStrategyRound slot{"g:1", "s", 10, 20, 100, 0, std::nullopt, std::nullopt, false};
  EXPECT_TRUE(slot.slotValid());
  auto free = slot;
  free.cost = 0;
  EXPECT_FALSE(free.slotValid());
  auto backwards = slot;
  backwards.settledAt = 9;
  EXPECT_FALSE(backwards.slotValid());

  // A baccarat round needs zero cost, zero payout and a winner; a tie counts as a winner, and such
  // a round is never a valid slot round because its cost is 0.
  const JixStrategyRound baccarat{"1:a", "s", 10, 10, 0, 0, std::string("tie"), std::nullopt, false};
  EXPECT_TRUE(baccarat.baccaratValid());
  auto paid = baccarat;
  paid.payout = 1;
  EXPECT_FALSE(paid.baccaratValid());
  auto noWinner = baccarat;
  noWinner.winner.reset();
  EXPECT_FALSE(noWinner.baccaratValid());
  EXPECT_FALSE(baccarat.slotValid());
}

TEST(JixStrategyResult, StageConfirmationShowsNoPulseAndNoEndMessage) {
  JixStrategyResult result;
  EXPECT_EQ(result.headline, "選一套打法，開始自動觀察");
  EXPECT_EQ(result.indicatorStatus(), "等待資料");
  result.phase = JixStrategyResult::Phase::notice;
  // A pending stage confirmation changes the status text and switches off both the live pulse and
  // the end message.
  result.requiresStageConfirmation = 1;
  EXPECT_EQ(result.indicatorStatus(), "等待確認下一階段");
  EXPECT_FALSE(result.showsLivePulse());
  EXPECT_FALSE(result.observationEndMessage());
  result.requiresStageConfirmation.reset();
  // Ending by alert is what produces the end-of-observation message, once no stage confirmation is
  // pending.
  result.observationEndedByAlert = true;
  EXPECT_EQ(result.indicatorStatus(), "本段提醒已達標");
  EXPECT_EQ(result.observationEndMessage(), "本段統計停在提醒這一局，後續局數不計入；遊戲不會自動停止。");
}

TEST(JixStrategyProgress, LadderStagesTurnOnConfirmationAndStake) {
  struct Row {
    const char* name;
    int rounds;
    std::optional<int> confirmation;
    std::optional<double> stake;
    JixStrategyProgress expected;
  };
  // Stages are 50, 40 and 30 rounds long, and the stage only advances when no confirmation is
  // pending. For example, 70 rounds is 70 - 50 = 20 of stage two's 40; 130 rounds caps at 30 of 30
  // in stage three.
  const Row rows[] = {
      {"49 rounds", 49, std::nullopt, 5.0, {"第一階段", 49, 50}},
      {"50 awaiting stage 2", 50, 1, std::nullopt, {"第一階段", 50, 50}},
      {"50 confirmed", 50, std::nullopt, 10.0, {"第二階段", 0, 40}},
      {"70", 70, std::nullopt, 20.0, {"第二階段", 20, 40}},
      {"90 awaiting stage 3", 90, 2, std::nullopt, {"第二階段", 40, 40}},
      {"90 confirmed", 90, std::nullopt, 40.0, {"第三階段", 0, 30}},
      {"130", 130, std::nullopt, std::nullopt, {"第三階段", 30, 30}},
  };
  for (const auto& row : rows) {
    JixStrategyResult result;
    result.rounds = row.rounds;
    result.requiresStageConfirmation = row.confirmation;
    result.suggestedStake = row.stake;
    EXPECT_EQ(JixStrategyProgress::make(JixStrategyKind::ladder, JixStrategySettings(), result), row.expected)
        << row.name;
  }
  JixStrategyResult result;
  result.rounds = 45;
  JixStrategySettings settings;
  // bigWin counts against roundLimit, so 45 rounds show 40 of 40, while observe30 keeps its own 30
  // whatever the limit.
  settings.roundLimit = 40;
  EXPECT_EQ(JixStrategyProgress::make(JixStrategyKind::bigWin, settings, result),
            (JixStrategyProgress{"觀察局數", 40, 40}));
  EXPECT_EQ(JixStrategyProgress::make(JixStrategyKind::observe30, settings, result),
            (JixStrategyProgress{"觀察局數", 30, 30}));
}

}  // namespace
}  // namespace jix::strategy
