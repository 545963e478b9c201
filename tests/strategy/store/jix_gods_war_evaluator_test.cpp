/*
 * Tests for JixGodsWarEvaluator::evaluate, which reads settings, an anchor, a game context of slot
 * rounds and the current time and returns a JixStrategyResult. The result holds three signal tiles
 * (zero streak, return multiple, free games), at most three signal events, window counts, net and
 * spend, and the phase and headline text. A round counts only when it belongs to the active mode,
 * has a cost, started at or after the anchor and settled by now. A repeated id counts once.
 */
#include "strategy/store/jix_gods_war_evaluator.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "strategy/store/strategy_fixtures.hpp"

namespace jix::strategy {
namespace {

using namespace testing;
using Phase = JixStrategyResult::Phase;

// kNow lies after the anchor kT0, so the fixture rounds settle inside the run.
constexpr std::int64_t kNow = kT0 + 10'000'000;

// Every helper round costs 100 cents and is tagged with the thor mode.
JixStrategyRound thor(int index, std::int64_t payout, bool freeGame = false) {
  return slotRound(index, 100, payout, freeGame, "thor");
}

JixStrategyContext board(std::vector<JixStrategyRound> rounds, const char* mode = "thor") {
  auto result = context(JixStrategyGame::godsWar, std::move(rounds), kNow);
  result.mode = mode;
  return result;
}

// The default custom preset has a zero limit of 8 and a 20× return multiple.
JixStrategyResult evaluate(const JixStrategyContext& game, JixGodsWarPreset preset = JixGodsWarPreset::custom) {
  return JixGodsWarEvaluator::evaluate(settings(preset), anchorAt(kT0), game, kNow);
}

TEST(JixGodsWarEvaluator, AZeroStreakFiresOnceAtTheLimit) {
  std::vector<JixStrategyRound> rounds;
  // Nine zero-payout rounds against a limit of 8 fire one event, at round 8 only. The tile reads 9
  // / 8, with progress capped at 1.0.
  for (int i = 1; i <= 9; ++i) rounds.push_back(thor(i, 0));
  const auto result = evaluate(board(rounds));
  ASSERT_EQ(result.signalEvents.size(), 1U);
  EXPECT_EQ(result.signalEvents[0].title, "連空 8 局");
  EXPECT_EQ(result.signalEvents[0].id, "r8:zero");
  EXPECT_EQ(result.signalEvents[0].detail, "雷神 · 連續完整回合零派彩");
  ASSERT_EQ(result.signals.size(), 3U);
  EXPECT_EQ(result.signals[0].value, "9 / 8 局");
  EXPECT_TRUE(result.signals[0].triggered);
  EXPECT_EQ(result.signals[0].progress, 1.0);
  EXPECT_EQ(result.phase, Phase::watching);  // the newest round fired nothing
  EXPECT_EQ(result.alertRoundID, "r8:zero");
  EXPECT_EQ(result.headline, "雷神訊號偵測中");
}

TEST(JixGodsWarEvaluator, ARoundOfTheOtherModeResetsTheStreakAndTheWindowKeepsEarlierZeros) {
  // The seth round breaks the streak, so only round 4 remains and zeros is 1. A round with no mode
  // also resets it, to 0.
  auto rounds = std::vector<JixStrategyRound>{thor(1, 0), thor(2, 0), slotRound(3, 100, 0, false, "seth"), thor(4, 0)};
  EXPECT_EQ(evaluate(board(rounds)).zeros, 1);
  rounds.push_back(slotRound(5, 100, 0));  // no mode: belongs to neither
  EXPECT_EQ(evaluate(board(rounds)).zeros, 0);

  std::vector<JixStrategyRound> longRun;
  // Rounds 6 to 40 pay nothing, which is 35 zeros in a row, while the window holds only 30 rounds.
  for (int i = 1; i <= 35; ++i) longRun.push_back(thor(i, i <= 5 ? 100 : 0));
  for (int i = 36; i <= 40; ++i) longRun.push_back(thor(i, 0));
  auto custom = settings(JixGodsWarPreset::custom);
  custom.zeroLimit = 30;
  const auto result = JixGodsWarEvaluator::evaluate(custom, anchorAt(kT0), board(longRun), kNow);
  EXPECT_EQ(result.rounds, 30);
  EXPECT_EQ(result.zeros, 35);  // the streak began before the window
}

TEST(JixGodsWarEvaluator, AFreeRoundThatAlsoReturnsFiresReturnsThenFree) {
  // A payout of 3'000 on a cost of 100 is 30×, so the return event precedes the free event, with a
  // net of 3'000 - 100 = 2'900, shown as 29.00. The newest round fired, so the phase is notice.
  const auto result = evaluate(board({thor(1, 0), thor(2, 3'000, true)}));
  ASSERT_EQ(result.signalEvents.size(), 2U);
  EXPECT_EQ(result.signalEvents[0].title, "回收達 30×");
  EXPECT_EQ(result.signalEvents[0].detail, "派彩 30.00 ÷ 投入 1.00");
  EXPECT_EQ(result.signalEvents[1].title, "免費局完整結算");
  EXPECT_EQ(result.signalEvents[1].detail, "投入 1.00 · 派彩 30.00 · 淨結果 29.00");
  EXPECT_EQ(result.phase, Phase::notice);
  EXPECT_EQ(result.headline, "免費局完整結算");
  EXPECT_EQ(result.detail, "雷神 · 條件已達標，繼續自動偵測。");

  // 2'000 / 100 is exactly 20× and still fires, so the threshold is inclusive.
  const auto exact = evaluate(board({thor(1, 2'000)}));
  ASSERT_EQ(exact.signalEvents.size(), 1U);
  EXPECT_EQ(exact.signalEvents[0].title, "回收達 20×");
}

TEST(JixGodsWarEvaluator, KeepsTheLastThreeEvents) {
  // Four 20× rounds give four events, and only the newest three are kept, oldest first, starting
  // at r2. Round 5 fires nothing, so the phase stays watching while the alert id keeps r4.
  const auto result = evaluate(board({thor(1, 2'000), thor(2, 2'000), thor(3, 2'000), thor(4, 2'000), thor(5, 100)}));
  ASSERT_EQ(result.signalEvents.size(), 3U);
  EXPECT_EQ(result.signalEvents[0].roundID, "r2");
  EXPECT_EQ(result.alertRoundID, "r4:returns");
  EXPECT_EQ(result.phase, Phase::watching);
}

TEST(JixGodsWarEvaluator, AnEmptyWindowShowsZeroTiles) {
  // An empty window shows zero counts against the limits and no triggered tile.
  const auto result = evaluate(board({}));
  ASSERT_EQ(result.signals.size(), 3U);
  EXPECT_EQ(result.signals[0].value, "0 / 8 局");
  EXPECT_EQ(result.signals[1].value, "0 / 20×");
  EXPECT_EQ(result.signals[2].value, "0 次");
  EXPECT_EQ(result.netCents, 0);
  EXPECT_EQ(result.spentCents, 0);
  for (const auto& tile : result.signals) EXPECT_FALSE(tile.triggered);
}

TEST(JixGodsWarEvaluator, ARepeatedRoundCountsOnceFromItsEarliestUsableRecord) {
  // Two records of one round: the earlier one is not usable for this run, the later one is.
  struct Row {
    const char* name;
    std::function<void(JixStrategyRound&)> spoilEarlier;
    std::int64_t countedPayout;  // payout of the record that counts; -1 when none counts
  };
  // The counted payout minus the 100 cost is the net: both records usable gives -100. Zero cost, a
  // start before the anchor or a settle after now skips the earlier record, and the later one
  // gives 2'000 - 100 = 1'900.
  const Row rows[] = {
      {"both usable: the earlier counts", [](JixStrategyRound&) {}, 0},
      {"earlier has no cost", [](JixStrategyRound& r) { r.cost = 0; }, 2'000},
      {"earlier started before the anchor", [](JixStrategyRound& r) { r.startedAt = kT0 - 1; }, 2'000},
      {"earlier settled after now", [](JixStrategyRound& r) { r.settledAt = kNow + 1; }, 2'000},
  };
  for (const auto& row : rows) {
    auto earlier = thor(1, 0);
    row.spoilEarlier(earlier);
    auto later = thor(2, 2'000);
    later.id = earlier.id;
    const auto result = evaluate(board({earlier, later}));
    EXPECT_EQ(result.rounds, 1) << row.name;
    EXPECT_EQ(result.netCents, row.countedPayout - 100) << row.name;
  }

  // An excluded id stays out in every record.
  auto earlier = thor(1, 0);
  auto later = thor(2, 2'000);
  later.id = earlier.id;
  auto anchor = anchorAt(kT0);
  // Excluding the id drops both records, leaving zero rounds.
  anchor.excluded.insert(earlier.id);
  EXPECT_EQ(
      JixGodsWarEvaluator::evaluate(settings(JixGodsWarPreset::custom), anchor, board({earlier, later}), kNow).rounds,
      0);
}

TEST(JixGodsWarEvaluator, ModesGateTheEvaluation) {
  // The custom preset follows the detected seth mode. thorWatch waits for thor and reports seth as
  // the current mode. An "automatic" board mode waits for identification.
  EXPECT_EQ(evaluate(board({}, "seth")).headline, "賽特訊號偵測中");
  const auto gated = evaluate(board({}, "seth"), JixGodsWarPreset::thorWatch);
  EXPECT_EQ(gated.phase, Phase::waiting);
  EXPECT_EQ(gated.headline, "等待雷神模式");
  EXPECT_EQ(gated.detail, "目前為賽特；切回後自動繼續。");
  EXPECT_EQ(gated.signalMode, "賽特");
  EXPECT_EQ(evaluate(board({}, "automatic")).headline, "等待辨識雷神／賽特模式");

  auto custom = settings(JixGodsWarPreset::custom);
  // With a round limit of 5 on the custom preset, the headline asks to check the conditions
  // instead of reporting detection.
  custom.roundLimit = 5;
  EXPECT_EQ(JixGodsWarEvaluator::evaluate(custom, anchorAt(kT0), board({}), kNow).headline, "訊號條件待核對");
}

TEST(JixGodsWarEvaluator, ARoundInProgressKeepsTheFiguresAndSaysSo) {
  // While a free game runs and the context is not ready, the headline says so. The event from the
  // settled round stays.
  auto game = board({thor(1, 2'000)});
  game.ready = false;
  game.freeGameRunning = true;
  const auto result = evaluate(game);
  EXPECT_EQ(result.phase, Phase::watching);
  EXPECT_EQ(result.headline, "免費局進行中");
  EXPECT_EQ(result.detail, "等待整輪入帳；訊號與盈虧在結算後更新。");
  EXPECT_EQ(result.signalEvents.size(), 1U);
}

TEST(JixGodsWarEvaluator, PresetsDifferFromTheGeneralDefaults) {
  // The freeGames preset keeps a zero limit of 8 and a 20× multiple and sets its own sub-settings.
  const auto free = settings(JixGodsWarPreset::freeGames);
  EXPECT_EQ(free.zeroLimit, 8);
  EXPECT_EQ(free.payoutMultiple, 20.0);
  EXPECT_EQ(free.godsWar,
            (JixGodsWarSettings{JixGodsWarPreset::freeGames, JixGodsWarMode::automatic, false, false, true}));
  EXPECT_TRUE(free.valid());
  // thorWatch with thor mode and all three flags false is invalid. godsWarMode matches
  // case-sensitively, so "Thor" is not recognised.
  EXPECT_FALSE((JixGodsWarSettings{JixGodsWarPreset::thorWatch, JixGodsWarMode::thor, false, false, false}.valid()));
  EXPECT_FALSE(godsWarMode("Thor"));
}

TEST(JixGodsWarEvaluator, MultipleTextDropsDecimalsOnlyForWholeNumbers) {
  // Whole multiples print without decimals, and others print with two.
  EXPECT_EQ(JixGodsWarEvaluator::multiple(20), "20");
  EXPECT_EQ(JixGodsWarEvaluator::multiple(12.5), "12.50");
}

}  // namespace
}  // namespace jix::strategy
