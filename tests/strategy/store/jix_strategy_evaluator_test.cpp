/*
 * Tests the evaluator that turns a plan kind, settings, an anchor and a context into a
 * JixStrategyResult, including its helpers for the baccarat run length, the side to watch and
 * round selection. Rounds and contexts come from the shared fixtures, and each test checks
 * headlines, details, counts and phases for one plan family. The guards run before any plan logic:
 * settings first, then scope, freshness, review, readiness and the ledger. Ladder tests also pass
 * the number of approved stages and the times they were confirmed.
 */
#include "strategy/store/jix_strategy_evaluator.hpp"

#include <gtest/gtest.h>

#include <clocale>

#include "strategy/store/strategy_fixtures.hpp"

namespace jix::strategy {
namespace {

using namespace testing;
using Phase = JixStrategyResult::Phase;

// Evaluates at the context's own receivedAt, so freshness never blocks these cases; approvals and
// confirmation times default to none.
JixStrategyResult run(JixStrategyKind kind, const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                      const JixStrategyContext& context, int approval = 0, std::vector<std::int64_t> confirmed = {}) {
  return JixStrategyEvaluator::evaluate(kind, settings, anchor, context, context.receivedAt, approval, confirmed);
}

// Builds count consecutive slot rounds numbered from first, all with the same cost and payout.
std::vector<JixStrategyRound> slotRounds(int count, std::int64_t cost, std::int64_t payout, int first = 1) {
  std::vector<JixStrategyRound> rounds;
  for (int i = first; i < first + count; ++i) rounds.push_back(slotRound(i, cost, payout));
  return rounds;
}

TEST(JixStrategyEvaluator, GuardsRunInTheirOrder) {
  const auto now = kT0 + 100'000;
  // Received 10,000 ms before now, beyond the 6,000 ms baccarat window, so this context is stale.
  auto stale = context(JixStrategyGame::baccarat, {}, now - 10'000);
  JixStrategySettings invalid;
  invalid.roundLimit = 0;
  // Invalid settings win even though the scope and freshness would also fail.
  EXPECT_EQ(JixStrategyEvaluator::evaluate(JixStrategyKind::banker, invalid, anchorAt(kT0), stale, now, 0, {}).headline,
            "方案條件待核對");
  auto otherScope = anchorAt(kT0);
  otherScope.scope = "other";
  EXPECT_EQ(JixStrategyEvaluator::evaluate(JixStrategyKind::banker, {}, otherScope, stale, now, 0, {}).phase,
            Phase::unavailable);
  // With settings and scope valid, the stale context alone produces the waiting-for-connection
  // headline.
  EXPECT_EQ(JixStrategyEvaluator::evaluate(JixStrategyKind::banker, {}, anchorAt(kT0), stale, now, 0, {}).headline,
            "等待遊戲連線");

  auto notReady = context(JixStrategyGame::baccarat, {}, now);
  notReady.ready = false;
  EXPECT_EQ(run(JixStrategyKind::banker, {}, anchorAt(kT0), notReady).headline, "等待牌桌重新開局");
  notReady.reviewRequired = true;
  // Review is reported ahead of readiness when both are set.
  EXPECT_EQ(run(JixStrategyKind::banker, {}, anchorAt(kT0), notReady).headline, "本局待核對，暫停打法提示");

  auto noLedger = context(JixStrategyGame::seth1, {}, now);
  noLedger.hasRoundLedger = false;
  // Plans that need round-by-round data wait without a ledger, but fixedStake still runs, waiting
  // for a stake and reporting no net.
  EXPECT_EQ(run(JixStrategyKind::observe30, {}, anchorAt(kT0), noLedger).headline, "等待完整逐局連線");
  const auto fixed = run(JixStrategyKind::fixedStake, {}, anchorAt(kT0), noLedger);
  EXPECT_EQ(fixed.headline, "固定注額偵測中");
  EXPECT_EQ(fixed.detail, "等待目前單注");
  EXPECT_FALSE(fixed.netCents);
}

TEST(JixStrategyEvaluator, SameSideRunAndDirectionFollowThePace) {
  // sameSideRun skips ties, so banker, tie, banker is a run of 2; only ties gives 0, and an
  // unknown side such as "draw" ends the run at 0.
  const std::vector<std::string> history{"banker", "tie", "banker"};
  EXPECT_EQ(JixStrategyEvaluator::sameSideRun(history), 2);
  EXPECT_EQ(JixStrategyEvaluator::sameSideRun({"tie", "tie"}), 0);
  EXPECT_EQ(JixStrategyEvaluator::sameSideRun({"banker", "draw"}), 0);
  EXPECT_EQ(JixStrategyEvaluator::direction(JixStrategyKind::followTwo, history, JixBaccaratPace::standard), "banker");
  EXPECT_EQ(JixStrategyEvaluator::direction(JixStrategyKind::opposeTwo, history, JixBaccaratPace::standard), "player");
  // The selective pace needs a longer run than 2, so followTwo gives no side here; the banker plan
  // always names banker whatever the pace.
  EXPECT_FALSE(JixStrategyEvaluator::direction(JixStrategyKind::followTwo, history, JixBaccaratPace::selective));
  EXPECT_EQ(JixStrategyEvaluator::direction(JixStrategyKind::banker, {}, JixBaccaratPace::selective), "banker");

  JixStrategySettings settings;
  settings.baccaratPace = JixBaccaratPace::selective;
  const auto now = kT0 + 100'000;
  const auto waiting =
      run(JixStrategyKind::followTwo, settings, anchorAt(kT0 + 50'000),
          context(JixStrategyGame::baccarat,
                  {baccaratRound(1, "banker"), baccaratRound(2, "tie"), baccaratRound(3, "banker")}, now));
  // Selective pace waits for 3 in a row, and the two banker rounds give the "2/3" shown in the
  // headline.
  EXPECT_EQ(waiting.headline, "同向 2/3 · 等候確認");
  EXPECT_EQ(waiting.detail, "嚴選 · 連續 3 局同向；和局不打斷觀察。");
  EXPECT_EQ(waiting.rounds, 0);  // rounds before the anchor shape the side but never score
}

TEST(JixStrategyEvaluator, BankerScoresTiesAndFinishesAtTheLimit) {
  JixStrategySettings settings;
  settings.roundLimit = 30;
  const auto now = kT0 + 100'000;
  std::vector<JixStrategyRound> rounds{baccaratRound(1, "tie"), baccaratRound(2, "banker"), baccaratRound(3, "player")};
  auto table = context(JixStrategyGame::baccarat, rounds, now);
  table.bettingOpen = true;
  const auto watching = run(JixStrategyKind::banker, settings, anchorAt(kT0), table);
  // The tie counts as an observed round but is neither a hit nor a miss, giving 3 rounds with 1
  // hit, 1 miss and 1 tie.
  EXPECT_EQ(watching.headline, "本局觀察：莊");
  EXPECT_EQ(watching.detail, "固定觀察莊方\n1 次符合 · 1 次未符合 · 和局 1 次");
  EXPECT_EQ(watching.rounds, 3);
  table.bettingOpen = false;
  // Closed betting moves the headline from this round to the next one.
  EXPECT_EQ(run(JixStrategyKind::banker, settings, anchorAt(kT0), table).headline, "下一局觀察：莊");

  // Trace: with a limit of 30, rounds 31 and later are ignored; the hits are round 2 plus banker
  // rounds 4 to 30, which is 1 + 27 = 28, and a finished plan names no next side.
  for (int i = 4; i <= 31; ++i) table.rounds.push_back(baccaratRound(i, "banker"));
  const auto finished = run(JixStrategyKind::banker, settings, anchorAt(kT0), table);
  EXPECT_EQ(finished.phase, Phase::finished);
  EXPECT_EQ(finished.rounds, 30);
  EXPECT_EQ(finished.hits, 28);
  EXPECT_FALSE(finished.nextSide);
}

TEST(JixStrategyEvaluator, SelectionOrdersByTimeThenIdAndIgnoresRepeatsAndTheFuture) {
  const auto now = kT0 + 100'000;
  auto b = baccaratRound(1, "player");
  b.id = "7:b";
  auto a = baccaratRound(1, "banker");
  a.id = "7:a";
  auto repeat = baccaratRound(2, "player");
  repeat.id = "7:a";
  auto late = baccaratRound(200, "player");
  // Rounds a and b share a time, so id order puts "7:a" first; the later round reusing "7:a" is
  // dropped, and round 200 is expected to be left out as lying after now.
  const auto table = context(JixStrategyGame::baccarat, {b, a, repeat, late}, now);
  const auto selected = JixStrategyEvaluator::selectRounds(anchorAt(kT0), table, now);
  ASSERT_EQ(selected.size(), 2U);
  EXPECT_EQ(selected[0]->id, "7:a");
  EXPECT_EQ(selected[0]->winner, "banker");
  EXPECT_EQ(selected[1]->id, "7:b");
}

TEST(JixStrategyEvaluator, SessionGuardAlertsOnTheFirstCheckThatHolds) {
  const auto now = kT0 + 1'000'000;
  JixStrategySettings settings;
  settings.lossBoundary = 10.0;
  settings.spendBoundary = 10.0;
  // Spend and loss boundaries are both 10.00 and one round spends 1,000 cents with no payout, so
  // both would hold; the loss alert is reported, so it is checked first.
  const auto loss = run(JixStrategyKind::sessionGuard, settings, anchorAt(kT0),
                        context(JixStrategyGame::seth1, {slotRound(1, 1'000, 0)}, now));
  EXPECT_EQ(loss.headline, "已到停損提醒線");
  EXPECT_EQ(loss.alertRoundID, "r1");
  EXPECT_EQ(loss.spentCents, 1'000);
  EXPECT_EQ(loss.netCents, -1'000);
  EXPECT_EQ(loss.zeros, 1);
  EXPECT_TRUE(loss.observationEndedByAlert);

  JixStrategySettings guards;
  guards.guardZeroPayout = true;
  guards.guardBigWin = true;
  guards.zeroLimit = 2;
  const auto big = run(JixStrategyKind::sessionGuard, guards, anchorAt(kT0),
                       context(JixStrategyGame::seth1, {slotRound(1, 100, 0), slotRound(2, 100, 10'000)}, now));
  EXPECT_EQ(big.headline, "整輪派彩已達 100 倍");
  EXPECT_EQ(big.zeros, 0);

  JixStrategySettings limit;
  // Default settings stop counting at 30 rounds, so the notice points at round r30 even though 31
  // exist.
  const auto count = run(JixStrategyKind::sessionGuard, limit, anchorAt(kT0),
                         context(JixStrategyGame::seth1, slotRounds(31, 100, 50), now));
  EXPECT_EQ(count.phase, Phase::notice);
  EXPECT_EQ(count.headline, "30 局觀察完成");
  EXPECT_EQ(count.alertRoundID, "r30");
}

TEST(JixStrategyEvaluator, FixedStakeWatchesCostAndStake) {
  const auto now = kT0 + 1'000'000;
  auto anchor = anchorAt(kT0);
  anchor.stake = 1.00;
  const auto over = run(JixStrategyKind::fixedStake, {}, anchor,
                        context(JixStrategyGame::seth2, {slotRound(1, 100, 0), slotRound(2, 101, 0)}, now));
  EXPECT_EQ(over.headline, "投入高於起始單注");
  EXPECT_EQ(over.detail, "實際投入 1.01 · 起始單注 1.00");
  EXPECT_EQ(over.rounds, 2);

  auto shown = context(JixStrategyGame::seth2, {slotRound(1, 100, 0)}, now);
  // A shown stake of 1.005 is still treated as the starting 1.00, while 1.01 counts as a change; a
  // change does not end the observation.
  shown.stake = 1.005;
  EXPECT_EQ(run(JixStrategyKind::fixedStake, {}, anchor, shown).headline, "固定注額偵測中");
  shown.stake = 1.01;
  const auto changed = run(JixStrategyKind::fixedStake, {}, anchor, shown);
  EXPECT_EQ(changed.headline, "單注已變更");
  EXPECT_EQ(changed.detail, "起始 1.00 · 目前 1.01");
  EXPECT_FALSE(changed.observationEndedByAlert);
}

TEST(JixStrategyEvaluator, ObservationPlansSkipInvalidRoundsAndAlertOnMultiples) {
  const auto now = kT0 + 1'000'000;
  auto rounds = slotRounds(31, 100, 100);
  // A zero-cost round is not a valid slot round, so 30 of the 31 rounds are counted and the plan
  // finishes.
  rounds[3].cost = 0;  // not a valid slot round: never counted
  const auto observed =
      run(JixStrategyKind::observe30, {}, anchorAt(kT0), context(JixStrategyGame::seth1, rounds, now));
  EXPECT_EQ(observed.phase, Phase::finished);
  EXPECT_EQ(observed.headline, "30 局觀察完成");
  EXPECT_EQ(observed.rounds, 30);

  const auto big = run(JixStrategyKind::bigWin, {}, anchorAt(kT0),
                       context(JixStrategyGame::thor1, {slotRound(1, 100, 0), slotRound(2, 100, 10'000)}, now));
  EXPECT_EQ(big.headline, "派彩已達 100 倍");
  EXPECT_EQ(big.detail, "先停看；換機由你在遊戲內確認。");
  // The big-win plan alerts without naming an alert round.
  EXPECT_FALSE(big.alertRoundID);

  const auto zeros = run(JixStrategyKind::zeroPayout, {}, anchorAt(kT0),
                         context(JixStrategyGame::thor1, {slotRound(1, 100, 0), slotRound(2, 100, 0)}, now));
  // Two zero payouts count against the default limit of 20.
  EXPECT_EQ(zeros.detail, "連續零派彩 2 / 20 局");
}

TEST(JixStrategyEvaluator, LadderStagesPauseOnUnconfirmedOrLateRounds) {
  const auto now = kT0 + 10'000'000;
  const JixStrategySettings settings;
  // Every ladder round costs 500 and pays 400; approval is the number of stages the user has
  // approved, and confirmed holds the time of each approval.
  const auto ladder = [&](int count, int approval, std::vector<std::int64_t> confirmed) {
    return run(JixStrategyKind::ladder, settings, anchorAt(kT0),
               context(JixStrategyGame::seth1, slotRounds(count, 500, 400), now), approval, std::move(confirmed));
  };
  const auto stage1 = ladder(49, 0, {});
  EXPECT_EQ(stage1.headline, "第一階段 · 49 / 50 局");
  EXPECT_EQ(stage1.suggestedStake, 5.0);
  EXPECT_EQ(stage1.detail, "參考單注 5.00；只觀察，不會自動下注。");

  const auto confirm = ladder(50, 0, {});
  EXPECT_EQ(confirm.headline, "前 50 局完成，確認下一步");
  EXPECT_EQ(confirm.requiresStageConfirmation, 1);
  EXPECT_FALSE(confirm.suggestedStake);

  // Round 51 arrived while stage one was still awaiting approval.
  EXPECT_EQ(ladder(51, 0, {}).headline, "等待確認時已有新局");
  const std::int64_t round51Start = slotRound(51, 1, 0).startedAt;
  // Round 51 starts exactly at the confirmation time, so it counts as late and the ladder pauses
  // at 50; confirming 1 ms earlier lets round 51 open stage two at a stake of 10.0.
  const auto late = ladder(51, 1, {round51Start});
  EXPECT_EQ(late.phase, Phase::paused);
  EXPECT_EQ(late.headline, "確認前的紀錄較晚送達");
  EXPECT_EQ(late.rounds, 50);
  const auto probe = ladder(51, 1, {round51Start - 1});
  EXPECT_EQ(probe.headline, "第二階段 · 1 / 20 局");
  EXPECT_EQ(probe.suggestedStake, 10.0);
  EXPECT_EQ(ladder(71, 1, {kT0}).headline, "第二階段 · 1 / 20 局");
  // 90 rounds asks for the second confirmation, and 125 rounds with both approvals finishes at 50
  // + 40 + 30 = 120.
  EXPECT_EQ(ladder(90, 1, {kT0}).requiresStageConfirmation, 2);
  const auto done = ladder(125, 2, {kT0, kT0});
  EXPECT_EQ(done.phase, Phase::finished);
  EXPECT_EQ(done.rounds, 120);
}

TEST(JixStrategyEvaluator, LadderBigWinOnlyInTheLastStageAndFlatTailEndsOnAFreeGame) {
  const auto now = kT0 + 10'000'000;
  JixStrategySettings settings;
  settings.guardBigWin = true;
  auto rounds = slotRounds(95, 100, 50);
  // The second big payout, at index 92, is round r93, the third round of stage three, which starts
  // after round 90.
  rounds[10].payout = 100'000;  // a big win in stage one is no reminder
  rounds[92].payout = 100'000;
  const auto big = run(JixStrategyKind::ladder, settings, anchorAt(kT0), context(JixStrategyGame::seth1, rounds, now),
                       2, {kT0, kT0});
  EXPECT_EQ(big.headline, "已到你設定的大獎提醒");
  EXPECT_EQ(big.alertRoundID, "r93");
  EXPECT_EQ(big.rounds, 93);

  auto tail = slotRounds(10, 100, 0);
  // Index 6 is the seventh round, so the free game ends the flatTail plan after 7 observed rounds.
  tail[6].freeGame = true;
  const auto free = run(JixStrategyKind::flatTail, {}, anchorAt(kT0), context(JixStrategyGame::thor2, tail, now));
  EXPECT_EQ(free.phase, Phase::finished);
  EXPECT_EQ(free.detail, "共觀察 7 局；是否換機由你決定。");
}

TEST(JixStrategyEvaluator, LadderOnGodsWarCountsOnlyTheAnchoredMode) {
  const auto now = kT0 + 10'000'000;
  auto game = context(JixStrategyGame::godsWar,
                      {slotRound(1, 100, 0, false, "thor"), slotRound(2, 100, 0, false, "seth")}, now);
  game.mode = "seth";
  // The context's mode differs from the anchor's mode, so the plan asks to be started again.
  EXPECT_EQ(run(JixStrategyKind::ladder, {}, anchorAt(kT0, "thor"), game).headline, "遊戲模式已變更，請重新啟用");
  game.mode = "thor";
  // With matching modes, only the round tagged with the anchored mode is counted, out of the two
  // rounds.
  EXPECT_EQ(run(JixStrategyKind::ladder, {}, anchorAt(kT0, "thor"), game).rounds, 1);
}

TEST(JixStrategyEvaluator, PlanTextsKeepTheFullStopUnderADecimalCommaLocale) {
  // The application runs under the user's locale, which GTK installs for the whole process.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // The comma-decimal locale is what would break the full stop in number texts; the test is
  // skipped where the locale is not installed.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  JixStrategySettings settings;
  settings.flatStake = 12.5;
  const auto now = kT0 + 100'000;
  const auto tail = run(JixStrategyKind::flatTail, settings, anchorAt(kT0), context(JixStrategyGame::seth1, {}, now));
  // Restores the locale before asserting, so a failed expectation cannot leave the rest of the
  // process under the changed locale.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(tail.detail, "參考單注 12.50；只觀察，不會自動下注。");
}

}  // namespace
}  // namespace jix::strategy
