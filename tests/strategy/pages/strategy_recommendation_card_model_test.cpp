/*
 * Tests for StrategyRecommendationCardState. interruptedText builds the one-line label for an
 * interrupted run. make turns a game, a list of suggestions, a detected mode and several flags
 * into the card's empty text, top entry, comparison rows and warnings. The suggestions are
 * ordered: the first becomes the top entry and the remaining ones form the comparison list, in
 * order.
 */
#include "strategy/pages/strategy_recommendation_card_model.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

// Builds a usage record with a fixed id, game and end time, so that only kind, rounds and mode
// differ between cases.
JixStrategyUse use(const char* kind, std::int64_t rounds, std::optional<std::string> mode = std::nullopt) {
  JixStrategyUse u;
  u.id = "u1";
  u.game = "GodsofWarThorVSSeth";
  u.kind = kind;
  u.rounds = rounds;
  u.mode = std::move(mode);
  u.endedAt = 1'700'000'000'000;
  return u;
}

TEST(StrategyRecommendationCardStateTest, InterruptedRunsNameModeAndWindow) {
  using S = StrategyRecommendationCardState;
  // Only the "thor" mode adds a mode segment and "odin" is dropped. The ladder kind shows a bare
  // round count without the window wording.
  EXPECT_EQ(S::interruptedText(use("godsWarSignals", 30, "thor")), "上段中斷 · 雷神模式 · 視窗 30 局");
  EXPECT_EQ(S::interruptedText(use("godsWarSignals", 30, "odin")), "上段中斷 · 視窗 30 局");
  EXPECT_EQ(S::interruptedText(use("ladder", 55)), "上段中斷 · 55 局");
}

TEST(StrategyRecommendationCardStateTest, TopPlayComparisonAndEmptyTexts) {
  using S = StrategyRecommendationCardState;
  // With no mode, the empty text asks the user to connect and identify the mode. Once a mode is
  // known, it says that records appear after a completed observation instead.
  auto empty = S::make(JixStrategyGame::godsWar, {}, std::nullopt, false, false, std::nullopt, false);
  EXPECT_EQ(empty.emptyText, "連接諸神之戰並辨識模式後，顯示該模式的紀錄。");
  empty = S::make(JixStrategyGame::godsWar, {}, "thor", false, false, std::nullopt, false);
  EXPECT_EQ(empty.emptyText, "完成或結束一段有完整紀錄的觀察後，這裡會顯示常用打法。");

  auto top = use("godsWarSignals", 30);
  top.completed = true;
  auto second = use("observe30", 12);
  second.netCents = -1'234;
  const std::vector<JixStrategySuggestion> suggestions{{JixStrategyKind::godsWarSignals, 3, top},
                                                       {JixStrategyKind::observe30, 2, second},
                                                       {JixStrategyKind::bigWin, 1, use("bigWin", 5)}};
  const auto s = S::make(JixStrategyGame::godsWar, suggestions, "thor", true, true, std::nullopt, false);
  ASSERT_TRUE(s.top);
  EXPECT_EQ(s.top->usage, "近期使用 3 次 · 上次完成 · 最近 30 局");
  // The top record never sets netCents, so it has no net line. The second record's -1'234 cents
  // renders as -12.34.
  EXPECT_FALSE(s.top->net);
  ASSERT_EQ(s.comparison.size(), 2u);
  EXPECT_EQ(s.comparison[0].usage, "近期 2 次 · 上次結束 12 局");
  EXPECT_EQ(s.comparison[0].net, "上次淨結果 -12.34");
  EXPECT_EQ(s.comparison[1].kind, JixStrategyKind::bigWin);
  // The card is built for the godsWar game, so no baccarat note appears.
  EXPECT_FALSE(s.baccaratNote);
  EXPECT_TRUE(s.saveWarning);
  EXPECT_FALSE(s.retrySave);  // retry only with something queued
  EXPECT_TRUE(s.reviewWarning);
}

}  // namespace
}  // namespace jix::strategy
