/*
 * Exercises the budget session from start through repeated evaluation. start takes a plan, a
 * wallet snapshot and the current time, and yields no session when any check fails. Each evaluate
 * call then takes an observation of wallet, connection, betting window, side and ladder stage. It
 * returns advice with a state, detail text, net, stake and side. Net is the observed balance minus
 * the balance at start, and stakes are rounded down to whole chips and capped by the table and by
 * the loss room left. Reaching the target or the stop-loss freezes the advice for good.
 */
#include "baccarat/store/jix_baccarat_budget_session.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/text.hpp"

namespace jix::baccarat {
namespace {

using State = JixBaccaratBudgetAdvice::State;

// Fixed clock in milliseconds; snapshots are stamped with it unless told otherwise.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Table limits in cents: the defaults allow stakes from 100 to 50,000 in 100-cent chips.
struct Table {
  std::int64_t minimum = 100;
  std::int64_t maximum = 50'000;
  std::int64_t chip = 100;
};

// Builds a settled snapshot whose provider text is T9, which the default T9 plan accepts.
JixBaccaratWalletSnapshot snapshot(std::int64_t balance, Table table = {}, std::int64_t observedAt = kNow) {
  return JixBaccaratWalletSnapshot{7,          balance, table.minimum, table.maximum,
                                   table.chip, true,    observedAt,    std::string("T9")};
}

// A plan with a 10,000-cent target and a 5,000-cent stop-loss, so net may run from -5,000 to
// +10,000 before the session stops.
JixBaccaratBudgetConfig fixedConfig(std::int64_t fixedCents = 1'000) {
  JixBaccaratBudgetConfig config;
  config.targetCents = 10'000;
  config.maxLossCents = 5'000;
  config.fixedCents = fixedCents;
  config.riskBPS = 100;
  return config;
}

// Starts a session at kNow, recording a test failure if start refuses.
JixBaccaratBudgetSession startedSession(const JixBaccaratBudgetConfig& config, std::int64_t balance = 100'000,
                                        Table table = {}) {
  std::optional<JixBaccaratBudgetSession> session =
      JixBaccaratBudgetSession::start(config, snapshot(balance, table), kNow);
  EXPECT_TRUE(session.has_value());
  return *session;
}

// Every gate is open, and the time is 1,000 ms after the default snapshot stamp, so default
// snapshots count as fresh.
JixBaccaratBudgetSession::Observation readyToBet(const JixBaccaratWalletSnapshot& wallet,
                                                 std::int64_t ladderLevel = 0) {
  return {.wallet = wallet,
          .connected = true,
          .bettingOpen = true,
          .side = "banker",
          .now = kNow + 1'000,
          .ladderLevel = ladderLevel};
}

// ---- Starting ----

TEST(BudgetSessionStart, RemembersTheBalanceNotTheCapital) {
  JixBaccaratBudgetConfig config = fixedConfig();
  // Capital is set only to show that it does not become the baseline.
  config.capitalCents = 60'000;
  // Starting 5,999 ms after the read succeeds, while the sixSecondsOld row below shows that 6,000
  // ms is refused.
  const auto session = JixBaccaratBudgetSession::start(config, snapshot(100'000), kNow + 5'999);
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->baselineCents(), 100'000);
  EXPECT_EQ(session->startedAt(), kNow + 5'999);
  EXPECT_EQ(session->lastNet(), 0);
  EXPECT_FALSE(session->stopped().has_value());
  EXPECT_EQ(session->config(), config);
  // Each session gets an identifier shaped like a lowercase UUID, and two starts give different
  // ones.
  static const platform::text::Pattern lowerCaseUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  EXPECT_TRUE(lowerCaseUuid.matches(session->id())) << session->id();
  EXPECT_NE(session->id(), JixBaccaratBudgetSession::start(config, snapshot(100'000), kNow)->id());
}

struct StartCase {
  const char* name;
  // May edit the plan, the snapshot or the start time, whichever one check needs broken.
  std::function<void(JixBaccaratBudgetConfig&, JixBaccaratWalletSnapshot&, std::int64_t& now)> change;

  friend void PrintTo(const StartCase& row, std::ostream* out) { *out << row.name; }
};

class BudgetSessionStartRefusal : public testing::TestWithParam<StartCase> {};

TEST_P(BudgetSessionStartRefusal, YieldsNoSession) {
  JixBaccaratBudgetConfig config = fixedConfig();
  JixBaccaratWalletSnapshot wallet = snapshot(100'000);
  std::int64_t now = kNow;
  GetParam().change(config, wallet, now);
  EXPECT_FALSE(JixBaccaratBudgetSession::start(config, wallet, now).has_value());
}

// Each row breaks one start check. readAfterNow refuses a snapshot stamped one ms after the start
// time. balanceBelowMinimum has 99 cents against a 100-cent table minimum, and capitalAboveBalance
// asks for 100,001 from a balance of 100,000.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BudgetSessionStartRefusal,
    testing::Values(StartCase{"invalidPlan", [](auto& c, auto&, auto&) { c.riskBPS = 0; }},
                    StartCase{"platformWithoutManualPlan",
                              [](auto& c, auto&, auto&) { c.platform = JixBaccaratPlatform::rc; }},
                    StartCase{"dgSnapshotForT9Plan", [](auto&, auto& w, auto&) { w.provider = "DG"; }},
                    StartCase{"snapshotWithoutProviderForDgPlan",
                              [](auto& c, auto& w, auto&) {
                                c.platform = JixBaccaratPlatform::dg;
                                w.provider.reset();
                              }},
                    StartCase{"invalidSnapshot", [](auto&, auto& w, auto&) { w.chipCents = 0; }},
                    StartCase{"sixSecondsOld", [](auto&, auto&, auto& now) { now = kNow + 6'000; }},
                    StartCase{"readAfterNow", [](auto&, auto&, auto& now) { now = kNow - 1; }},
                    StartCase{"unsettled", [](auto&, auto& w, auto&) { w.settled = false; }},
                    StartCase{"balanceBelowMinimum", [](auto&, auto& w, auto&) { w.balanceCents = 99; }},
                    StartCase{"capitalAboveBalance", [](auto& c, auto&, auto&) { c.capitalCents = 100'001; }},
                    StartCase{"capitalBelowTableMinimum",
                              [](auto& c, auto& w, auto&) {
                                // Capital 150 is valid against the 100 stop-loss, so only the
                                // 200-cent table minimum can cause the refusal.
                                c.maxLossCents = 100;
                                c.capitalCents = 150;
                                w.minimumCents = 200;
                              }}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A snapshot with no provider is refused for a DG plan but accepted for the default T9 plan.
TEST(BudgetSessionStart, AcceptsASnapshotWithoutProviderForAT9Plan) {
  JixBaccaratWalletSnapshot wallet = snapshot(100'000);
  wallet.provider.reset();
  EXPECT_TRUE(JixBaccaratBudgetSession::start(fixedConfig(), wallet, kNow).has_value());
}

// ---- Stake ----

struct StakeCase {
  const char* name;
  std::function<void(JixBaccaratBudgetConfig&)> plan;
  // startBalance is the baseline and balance the observed one, so net is their difference and loss
  // room is 5,000 plus net.
  std::int64_t startBalance;
  std::int64_t balance;
  Table table;
  std::int64_t ladderLevel;
  State state;
  std::optional<std::int64_t> stake;

  friend void PrintTo(const StakeCase& row, std::ostream* out) { *out << row.name; }
};

class BudgetSessionStake : public testing::TestWithParam<StakeCase> {};

// Besides the stake, net must equal balance minus baseline, and a side is given only in the ready
// state.
TEST_P(BudgetSessionStake, IsTheSmallerOfStyleAndRoomInWholeChips) {
  const StakeCase& row = GetParam();
  JixBaccaratBudgetConfig config = fixedConfig();
  row.plan(config);
  JixBaccaratBudgetSession session = startedSession(config, row.startBalance, row.table);
  const JixBaccaratBudgetAdvice advice =
      session.evaluate(readyToBet(snapshot(row.balance, row.table), row.ladderLevel));
  EXPECT_EQ(advice.state, row.state);
  EXPECT_EQ(advice.stakeCents, row.stake);
  EXPECT_EQ(advice.netCents, row.balance - row.startBalance);
  EXPECT_EQ(advice.side.has_value(), row.state == State::ready);
}

// Returns a plan edit that changes only the fixed stake.
const auto fixedAt = [](std::int64_t cents) { return [cents](JixBaccaratBudgetConfig& c) { c.fixedCents = cents; }; };

// Fixed 1,234 in 500-cent chips gives 1,000, and a 900 table maximum leaves one 500 chip. A
// balance of 95,400 is net -4,600, leaving 400 cents of room, below one chip. Caps: 40,000 falls
// to the 3,000 table maximum, or to the 4,000 room left after a 1,000 loss. A 500 stake under a
// 1,000 minimum is insufficient.
INSTANTIATE_TEST_SUITE_P(
    Table, BudgetSessionStake,
    testing::Values(
        StakeCase{"fixedRoundsDownToWholeChips",
                  fixedAt(1'234),
                  100'000,
                  100'000,
                  {100, 50'000, 500},
                  0,
                  State::ready,
                  1'000},
        StakeCase{"roomOf900GivesOneChip", fixedAt(1'234), 100'000, 100'000, {100, 900, 500}, 0, State::ready, 500},
        StakeCase{"lossRoomOf400IsBelowOneChip",
                  fixedAt(1'234),
                  100'000,
                  95'400,
                  {100, 50'000, 500},
                  0,
                  State::insufficient,
                  std::nullopt},
        StakeCase{"percentOfCapital",
                  [](auto& c) {
                    // Percent takes riskBPS of capital, 100,000 × 150 / 10,000 = 1,500. With
                    // capital unset it uses the baseline, not the current balance: 200,000 × 150 /
                    // 10,000 = 3,000. Also, 99,999 × 1 / 10,000 truncates to 9.
                    c.stakeStyle = JixBaccaratStakeStyle::percent;
                    c.capitalCents = 100'000;
                    c.riskBPS = 150;
                  },
                  200'000,
                  200'000,
                  {},
                  0,
                  State::ready,
                  1'500},
        StakeCase{"percentOfBaselineWithoutCapital",
                  [](auto& c) {
                    c.stakeStyle = JixBaccaratStakeStyle::percent;
                    c.riskBPS = 150;
                  },
                  200'000,
                  199'000,
                  {},
                  0,
                  State::ready,
                  3'000},
        StakeCase{"percentTruncates",
                  [](auto& c) {
                    c.stakeStyle = JixBaccaratStakeStyle::percent;
                    c.capitalCents = 99'999;
                    c.riskBPS = 1;
                  },
                  100'000,
                  100'000,
                  {1, 50'000, 1},
                  0,
                  State::ready,
                  9},
        StakeCase{"ladderTopStage",
                  [](auto& c) {
                    // Ladder stakes are the fixed stake times the stage's multiplier: stage 2 of
                    // {1, 2, 4} gives 4 × 1,000. Stages 3 and -1 fall outside the list and wait
                    // with no stake.
                    c.stakeStyle = JixBaccaratStakeStyle::ladder;
                    c.ladderMultipliers = {1, 2, 4};
                  },
                  100'000,
                  100'000,
                  {},
                  2,
                  State::ready,
                  4'000},
        StakeCase{"ladderStagePastTheTop",
                  [](auto& c) {
                    c.stakeStyle = JixBaccaratStakeStyle::ladder;
                    c.ladderMultipliers = {1, 2, 4};
                  },
                  100'000,
                  100'000,
                  {},
                  3,
                  State::waiting,
                  std::nullopt},
        StakeCase{"ladderNegativeStage",
                  [](auto& c) {
                    c.stakeStyle = JixBaccaratStakeStyle::ladder;
                    c.ladderMultipliers = {1, 2, 4};
                  },
                  100'000,
                  100'000,
                  {},
                  -1,
                  State::waiting,
                  std::nullopt},
        StakeCase{"fixedStyleIgnoresTheLadderStage", fixedAt(1'000), 100'000, 100'000, {}, 99, State::ready, 1'000},
        StakeCase{"cappedByTableMaximum", fixedAt(40'000), 100'000, 100'000, {100, 3'000, 100}, 0, State::ready, 3'000},
        StakeCase{"cappedByLossRoom", fixedAt(40'000), 100'000, 99'000, {}, 0, State::ready, 4'000},
        StakeCase{"stakeBelowTableMinimum",
                  fixedAt(500),
                  100'000,
                  100'000,
                  {1'000, 50'000, 100},
                  0,
                  State::insufficient,
                  std::nullopt}),
    [](const testing::TestParamInfo<StakeCase>& info) { return std::string(info.param.name); });

// Ladder style with its default multipliers at stage 4: the advice detail must carry the
// stage-check text.
TEST(BudgetSessionEvaluate, ReportsTheLadderStageWhenItCannotBeTrusted) {
  JixBaccaratBudgetConfig config = fixedConfig();
  config.stakeStyle = JixBaccaratStakeStyle::ladder;
  JixBaccaratBudgetSession session = startedSession(config);
  const JixBaccaratBudgetAdvice advice = session.evaluate(readyToBet(snapshot(100'000), 4));
  EXPECT_EQ(advice.detail, "階梯狀態待核對");
}

// ---- Waiting and readiness ----

TEST(BudgetSessionEvaluate, WaitsForBettingAndForASideWhileCarryingTheStake) {
  JixBaccaratBudgetSession session = startedSession(fixedConfig());
  auto observation = readyToBet(snapshot(100'500));

  const JixBaccaratBudgetAdvice ready = session.evaluate(observation);
  // Balance 100,500 against the 100,000 baseline gives net 500, the stake is the fixed 1,000, and
  // the side is passed through.
  EXPECT_EQ(ready, (JixBaccaratBudgetAdvice{State::ready, "依本次額度與已確認籌碼計算", 500, 1'000, "banker"}));

  // With betting closed the state waits, but net and stake are still carried and only the side is
  // dropped.
  observation.bettingOpen = false;
  EXPECT_EQ(session.evaluate(observation),
            (JixBaccaratBudgetAdvice{State::waiting, "等待下一局開放", 500, 1'000, std::nullopt}));

  observation.bettingOpen = true;
  // Here only banker leads to ready; tie and a missing side both wait on the strategy.
  observation.side = "tie";
  EXPECT_EQ(session.evaluate(observation),
            (JixBaccaratBudgetAdvice{State::waiting, "等待所選策略條件", 500, 1'000, std::nullopt}));
  observation.side.reset();
  EXPECT_EQ(session.evaluate(observation).detail, "等待所選策略條件");
}

TEST(BudgetSessionEvaluate, WaitsForAUsableBalanceKeepingTheLastNet) {
  JixBaccaratBudgetSession session = startedSession(fixedConfig());
  auto observation = readyToBet(snapshot(100'000));
  // Disconnected before any usable reading, so net is still 0 and no stake is given.
  observation.connected = false;
  const JixBaccaratBudgetAdvice waiting{State::waiting, "等待平台餘額更新", 0, std::nullopt, std::nullopt};
  EXPECT_EQ(session.evaluate(observation), waiting);

  observation.connected = true;
  EXPECT_EQ(session.evaluate(readyToBet(snapshot(101'000))).netCents, 1'000);

  // With no wallet, the last known net of 1,000 is reported instead of zero.
  observation.wallet.reset();
  EXPECT_EQ(session.evaluate(observation).netCents, 1'000);
  EXPECT_EQ(session.evaluate(observation).detail, "等待平台餘額更新");

  observation.wallet = snapshot(90'000, {}, kNow - 5'000);  // read 6,000 ms before now
  // The 6,000 ms old reading is ignored, so the drop to 90,000 never reaches lastNet.
  EXPECT_EQ(session.evaluate(observation).state, State::waiting);
  EXPECT_EQ(session.lastNet(), 1'000);

  JixBaccaratWalletSnapshot unsettled = snapshot(90'000);
  unsettled.settled = false;
  observation.wallet = unsettled;
  // An unsettled round gets its own state and also leaves net at 1,000.
  EXPECT_EQ(session.evaluate(observation), (JixBaccaratBudgetAdvice{State::unsettled, "本局尚未結算，暫停下一注提示",
                                                                    1'000, std::nullopt, std::nullopt}));
  EXPECT_EQ(session.lastNet(), 1'000);
}

// ---- Stopping ----

TEST(BudgetSessionEvaluate, StopsExactlyAtTheTargetAndStaysStopped) {
  JixBaccaratBudgetSession session = startedSession(fixedConfig());
  // Net 9,999 is one cent short of the 10,000 target.
  EXPECT_EQ(session.evaluate(readyToBet(snapshot(109'999))).state, State::ready);

  const JixBaccaratBudgetAdvice reached = session.evaluate(readyToBet(snapshot(110'000)));
  EXPECT_EQ(reached, (JixBaccaratBudgetAdvice{State::targetReached, "已達本次淨贏目標，停止下一注提示", 10'000,
                                              std::nullopt, std::nullopt}));
  EXPECT_TRUE(reached.terminal());
  ASSERT_TRUE(session.stopped().has_value());

  // After stopping, a lower balance, a lost connection and a missing wallet all return the stopped
  // advice unchanged.
  auto later = readyToBet(snapshot(50'000));
  EXPECT_EQ(session.evaluate(later), reached);
  later.connected = false;
  EXPECT_EQ(session.evaluate(later), reached);
  later.wallet.reset();
  EXPECT_EQ(session.evaluate(later), reached);
  EXPECT_EQ(session.lastNet(), 10'000);
}

TEST(BudgetSessionEvaluate, StopsExactlyAtTheStopLoss) {
  JixBaccaratBudgetSession session = startedSession(fixedConfig());
  // One cent of loss room left: no whole chip fits, but the plan has not stopped.
  EXPECT_EQ(session.evaluate(readyToBet(snapshot(95'001))).state, State::insufficient);
  // Net -5,000 equals the stop-loss and stops the plan, and a later balance of 200,000 does not
  // restart it.
  const JixBaccaratBudgetAdvice reached = session.evaluate(readyToBet(snapshot(95'000)));
  EXPECT_EQ(reached, (JixBaccaratBudgetAdvice{State::lossReached, "已達本次止損，停止下一注提示", -5'000, std::nullopt,
                                              std::nullopt}));
  EXPECT_EQ(session.evaluate(readyToBet(snapshot(200'000))), reached);
}

TEST(BudgetSessionEvaluate, IgnoresABalanceFromAnotherProvider) {
  JixBaccaratBudgetConfig config = fixedConfig();
  config.platform = JixBaccaratPlatform::dg;
  JixBaccaratWalletSnapshot start = snapshot(100'000);
  start.provider = "DG";
  auto session = JixBaccaratBudgetSession::start(config, start, kNow);
  ASSERT_TRUE(session.has_value());

  // A T9 balance far above the DG baseline would otherwise end the plan at its target for good.
  const std::string mismatch = "餘額來源與本次計畫平台不符，暫停下一注提示";
  // A T9 snapshot against a DG plan waits with net 0, and neither updates lastNet nor stops the
  // session.
  EXPECT_EQ(session->evaluate(readyToBet(snapshot(500'000))),
            (JixBaccaratBudgetAdvice{State::waiting, mismatch, 0, std::nullopt, std::nullopt}));
  JixBaccaratWalletSnapshot unnamed = snapshot(1);
  unnamed.provider.reset();
  // A snapshot with no provider counts as a mismatch too, whatever its balance.
  EXPECT_EQ(session->evaluate(readyToBet(unnamed)).detail, mismatch);
  EXPECT_FALSE(session->stopped().has_value());
  EXPECT_EQ(session->lastNet(), 0);

  JixBaccaratWalletSnapshot own = snapshot(100'200);
  own.provider = "DG";
  // A DG snapshot of 100,200 is accepted once the sources match again.
  EXPECT_EQ(session->evaluate(readyToBet(own)).state, State::ready);
}

}  // namespace
}  // namespace jix::baccarat
