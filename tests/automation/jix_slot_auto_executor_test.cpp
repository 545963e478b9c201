/*
 * Tests drive JixSlotAutoExecutor through the call order a coordinator uses: arm, then for each
 * spin propose, journaled, takeForDispatch, accepted and settled, with confirmStage between ladder
 * stages and stop at any point. The helpers build a valid config, a fully acceptable snapshot, and
 * a receipt and settlement that copy every field from the intent, so each test changes a single
 * field or step. Assertions check phase(), detail(), expectedStake(), spent(), net() and rounds()
 * after each transition.
 */
#include "automation/jix_slot_auto_executor.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace jix::automation {
namespace {

using Phase = JixSlotAutoExecutor::Phase;
using Plan = JixSlotAutoConfig::Plan;

// Fixed clock in milliseconds. The freshness test offsets it by 2'999 and 3'000 to straddle the
// three-second limit.
constexpr std::int64_t kNow = 1'800'000'000'000;
// Every snapshot reports this same balance.
constexpr std::int64_t kBalance = 10'000'000;

// Four stakes is the valid ladder shape: the rules test rejects a ladder with three.
JixSlotAutoConfig ladder(std::vector<std::int64_t> stakes = {100, 200, 300, 400}) {
  return {"acct",       "conn",       "PowerOfThor", "2.1", std::nullopt, std::nullopt, Plan::ladder, std::move(stakes),
          std::nullopt, std::nullopt, std::nullopt};
}

// Derived from the ladder but cut to one stake, the shape a flat tail accepts; two stakes is
// rejected.
JixSlotAutoConfig flatTail() {
  auto config = ladder({100});
  config.plan = Plan::flatTail;
  return config;
}

// Every readiness flag is true so the reading passes. The offered stakes are fixed at {100, 200,
// 300, 400}, which is why arming with a 500 stake fails.
JixSlotAutoSnapshot snapshot(const std::string& readyID, std::int64_t stake = 100, std::int64_t observedAt = kNow) {
  return {"acct", "conn", "PowerOfThor", "2.1", std::nullopt, std::nullopt, readyID, observedAt, true,
          true,   true,   true,          true,  true,         true,         stake,   kBalance,   {100, 200, 300, 400}};
}

// Spin n is read with ready(n) and settles offering ready(n + 1). The IDs therefore never repeat
// unless a test reuses one on purpose.
std::string ready(std::int64_t spin) { return "r-" + std::to_string(spin); }

// Uses EXPECT rather than ASSERT because the helper returns a value. A failed arm is recorded, and
// the caller goes on with an unarmed executor.
JixSlotAutoExecutor armed(const JixSlotAutoConfig& config) {
  JixSlotAutoExecutor executor;
  EXPECT_TRUE(executor.arm(config, snapshot(ready(1), config.stakes[0]), kNow, true, false));
  return executor;
}

// Only the transaction ID is chosen by the caller. Every other field mirrors the intent so the
// executor can match the receipt to it.
JixSlotSpinReceipt receiptFor(const JixSlotSpinIntent& intent, std::string transaction) {
  return {intent.id,      intent.account, intent.connection,      intent.game, intent.version, intent.room, intent.mode,
          intent.readyID, intent.stake,   std::move(transaction), true};
}

// The three fixed true flags make a settlement the executor books. Tests clear or alter single
// fields on the result to create partial or doubtful cases.
JixSlotSpinSettlement settlementFor(const JixSlotSpinIntent& intent, std::string transaction, std::int64_t payout,
                                    std::optional<std::string> nextReadyID, bool includedFreeGame = false) {
  return {std::move(transaction),
          intent.account,
          intent.connection,
          intent.game,
          intent.version,
          intent.room,
          intent.mode,
          intent.stake,
          payout,
          true,
          includedFreeGame,
          true,
          std::move(nextReadyID)};
}

// Proposes, sends and books spin number `spin` (1-based) up to its receipt.
JixSlotSpinIntent sendSpin(JixSlotAutoExecutor& executor, std::int64_t spin) {
  // The stake comes from the executor itself, so the loop follows whatever stage the ladder is in
  // without the test tracking it.
  const auto stake = executor.expectedStake();
  EXPECT_TRUE(stake.has_value()) << spin;
  // Returns an empty intent instead of aborting, so the failure is reported with the spin number
  // and the loop keeps going.
  if (!stake) return {};
  const auto read = snapshot(ready(spin), *stake);
  const auto intent = executor.propose(read, kNow);
  EXPECT_TRUE(intent.has_value()) << spin << " " << executor.detail();
  if (!intent) return {};
  // journaled must precede takeForDispatch; that is the order in which the executor allows
  // dispatch.
  executor.journaled(intent->id, true);
  EXPECT_TRUE(executor.takeForDispatch(intent->id, read, kNow).has_value()) << spin;
  executor.accepted(receiptFor(*intent, "tx-" + std::to_string(spin)));
  EXPECT_EQ(executor.phase(), Phase::accepted) << spin;
  return *intent;
}

// Plays spins `from` to `to` with a payout of zero.
void playSpins(JixSlotAutoExecutor& executor, std::int64_t from, std::int64_t to) {
  // Both ends are inclusive: playSpins(e, 1, 50) plays exactly 50 spins.
  for (std::int64_t spin = from; spin <= to; ++spin) {
    const auto intent = sendSpin(executor, spin);
    executor.settled(settlementFor(intent, "tx-" + std::to_string(spin), 0, ready(spin + 1)));
  }
}

// Each row applies one mutation to a valid baseline. The baseline is checked first so that any
// rejection can be traced to its row.
TEST(JixSlotAutoConfigRules, RefusesMalformedPlansAndScopes) {
  const struct {
    const char* name;
    void (*change)(JixSlotAutoConfig&);
  } cases[] = {
      {"LadderWithThreeStakes",
       [](JixSlotAutoConfig& c) {
         c.stakes = {100, 200, 300};
       }},
      {"FlatTailWithTwoStakes",
       [](JixSlotAutoConfig& c) {
         c.plan = Plan::flatTail;
         c.stakes = {100, 200};
       }},
      {"ZeroStake", [](JixSlotAutoConfig& c) { c.stakes[2] = 0; }},
      {"TrillionCentStake", [](JixSlotAutoConfig& c) { c.stakes[0] = 1'000'000'000'000; }},
      {"AttackMultipleTooLarge", [](JixSlotAutoConfig& c) { c.attackWinMultiple = 1'000'001; }},
      {"GoldenSethSevenDigitRoom",
       [](JixSlotAutoConfig& c) {
         c.game = "golden-seth";
         c.room = "1234567";
       }},
      {"GoldenSethWithMode",
       [](JixSlotAutoConfig& c) {
         c.game = "golden-seth";
         c.room = "12";
         c.mode = "thor";
       }},
      {"GodsOfWarWithRoom",
       [](JixSlotAutoConfig& c) {
         c.game = "GodsofWarThorVSSeth";
         c.room = "1";
         c.mode = "thor";
       }},
      {"GodsOfWarWithoutMode", [](JixSlotAutoConfig& c) { c.game = "GodsofWarThorVSSeth"; }},
  };
  EXPECT_TRUE(ladder().valid());
  for (const auto& row : cases) {
    auto config = ladder();
    row.change(config);
    EXPECT_FALSE(config.valid()) << row.name;
  }
}

// A refused arm must not disturb the stopped executor, including its detail text.
TEST(JixSlotAutoExecutorArm, AStakeTheGameDoesNotOfferLeavesThePreviousStateUntouched) {
  auto executor = armed(flatTail());
  executor.stop();
  ASSERT_EQ(executor.detail(), "已停止");
  EXPECT_FALSE(executor.arm(ladder({100, 200, 300, 500}), snapshot(ready(1)), kNow, true, false));
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "已停止");
}

// The first two blocks show a reading 2,999 ms old is accepted and one 3,000 ms old is refused.
// The third arms with a reading taken at kNow, then proposes one taken at kNow - 1. That reading
// is fresh but older than the armed one, so it is refused.
TEST(JixSlotAutoExecutorPropose, FreshnessEndsAtThreeSecondsAndReadingsNeverGoBack) {
  {
    JixSlotAutoExecutor executor;
    ASSERT_TRUE(executor.arm(ladder(), snapshot(ready(1), 100, kNow - 2'999), kNow, true, false));
    EXPECT_TRUE(executor.propose(snapshot(ready(1), 100, kNow - 2'999), kNow).has_value());
  }
  {
    JixSlotAutoExecutor executor;
    ASSERT_TRUE(executor.arm(ladder(), snapshot(ready(1), 100, kNow - 2'999), kNow, true, false));
    EXPECT_FALSE(executor.propose(snapshot(ready(1), 100, kNow - 3'000), kNow).has_value());
    EXPECT_EQ(executor.detail(), "遊戲狀態或注額待核對");
  }
  {
    auto executor = armed(ladder());
    EXPECT_FALSE(executor.propose(snapshot(ready(1), 100, kNow - 1), kNow + 1).has_value());
    EXPECT_EQ(executor.detail(), "遊戲狀態或注額待核對");
  }
}

// Stages run 1–50 at 100, 51–70 at 200, 71–90 at 300 and 91–120 at 400. Confirmation is required
// after 50 and 90 but not after 70. Spent is 5,000 + 4,000 + 6,000 + 12,000 = 27,000.
TEST(JixSlotAutoExecutorLadder, StagesFiftyTwentyTwentyThirtyWithConfirmationsAfterFiftyAndNinety) {
  auto executor = armed(ladder());
  playSpins(executor, 1, 50);
  EXPECT_EQ(executor.phase(), Phase::stageConfirmation);
  EXPECT_EQ(executor.detail(), "確認下一階段");
  EXPECT_FALSE(executor.propose(snapshot(ready(51), 200), kNow).has_value());
  EXPECT_FALSE(executor.confirmStage(snapshot(ready(51), 200), kNow, false));
  ASSERT_TRUE(executor.confirmStage(snapshot(ready(51), 200), kNow, true));
  EXPECT_EQ(executor.detail(), "準備下一階段");
  EXPECT_EQ(executor.expectedStake(), 200);
  playSpins(executor, 51, 70);
  EXPECT_EQ(executor.phase(), Phase::waiting);
  EXPECT_EQ(executor.expectedStake(), 300);
  playSpins(executor, 71, 90);
  EXPECT_EQ(executor.phase(), Phase::stageConfirmation);
  ASSERT_TRUE(executor.confirmStage(snapshot(ready(91), 400), kNow, true));
  EXPECT_EQ(executor.expectedStake(), 400);
  playSpins(executor, 91, 120);
  EXPECT_EQ(executor.phase(), Phase::completed);
  EXPECT_EQ(executor.detail(), "120 局已完成");
  EXPECT_EQ(executor.spent(), 50 * 100 + 20 * 200 + 20 * 300 + 30 * 400);
}

// With every stake at 100 and a multiple of 10, a payout of 1,000 is the threshold and 999 is not.
// Spin 90 pays enough but falls in the third stage, so the run only pauses for confirmation.
TEST(JixSlotAutoExecutorLadder, AttackWinEndsOnlyInTheLastStage) {
  auto config = ladder({100, 100, 100, 100});
  config.attackWinMultiple = 10;
  const struct {
    const char* name;
    std::int64_t spin;
    std::int64_t payout;
    Phase phase;
  } cases[] = {{"Spin95PaysJustUnder", 95, 999, Phase::waiting},
               {"Spin95PaysTenTimes", 95, 1'000, Phase::completed},
               {"Spin90PaysTenTimes", 90, 1'000, Phase::stageConfirmation}};
  for (const auto& row : cases) {
    auto executor = armed(config);
    playSpins(executor, 1, 50);
    ASSERT_TRUE(executor.confirmStage(snapshot(ready(51)), kNow, true));
    // For spin 95 this plays 51–90, then the block below confirms and plays 91–94. For spin 90 it
    // plays 51–89 and skips the second confirmation.
    playSpins(executor, 51, std::min<std::int64_t>(row.spin - 1, 90));
    if (row.spin > 91) {
      ASSERT_TRUE(executor.confirmStage(snapshot(ready(91)), kNow, true));
      playSpins(executor, 91, row.spin - 1);
    }
    const auto intent = sendSpin(executor, row.spin);
    executor.settled(settlementFor(intent, "tx-" + std::to_string(row.spin), row.payout, ready(row.spin + 1)));
    EXPECT_EQ(executor.phase(), row.phase) << row.name;
    if (row.phase == Phase::completed) {
      EXPECT_EQ(executor.detail(), "已達大獎設定") << row.name;
    }
  }
}

// A flat tail ends as soon as a settlement includes a free game. Otherwise it ends after its 50th
// spin.
TEST(JixSlotAutoExecutorFlatTail, EndsAtTheFirstFreeGameOrAfterFiftySpins) {
  {
    auto executor = armed(flatTail());
    const auto intent = sendSpin(executor, 1);
    executor.settled(settlementFor(intent, "tx-1", 5'000, ready(2), true));
    EXPECT_EQ(executor.phase(), Phase::completed);
    EXPECT_EQ(executor.detail(), "免費局已結算");
  }
  {
    auto executor = armed(flatTail());
    playSpins(executor, 1, 50);
    EXPECT_EQ(executor.phase(), Phase::completed);
    EXPECT_EQ(executor.detail(), "50 局已完成");
    EXPECT_EQ(executor.rounds(), 50);
  }
}

// A settlement whose cycle is incomplete changes nothing, so the phase stays accepted.
TEST(JixSlotAutoExecutorSettlement, PartialSettlementIsIgnoredAndDoubtfulOnesGoToReview) {
  auto executor = armed(ladder());
  const auto intent = sendSpin(executor, 1);
  auto partial = settlementFor(intent, "tx-1", 100, ready(2));
  partial.cycleComplete = false;
  executor.settled(partial);
  EXPECT_EQ(executor.phase(), Phase::accepted);
  for (auto change : {+[](JixSlotSpinSettlement& s) { s.payout = -1; },
                      +[](JixSlotSpinSettlement& s) { s.transactionID = "tx-other"; }}) {
    // Each doubtful variant works on a copy, so both start from the same accepted spin: a negative
    // payout, then a foreign transaction ID.
    auto copy = executor;
    auto settlement = settlementFor(intent, "tx-1", 100, ready(2));
    change(settlement);
    copy.settled(settlement);
    EXPECT_EQ(copy.phase(), Phase::needsReview);
    EXPECT_EQ(copy.detail(), "本輪結算待核對");
  }
}

// The settlement offers ready(1), the ID this spin just used. The run stops, but the spin is still
// booked, so rounds is 1.
TEST(JixSlotAutoExecutorSettlement, AReusedNextReadyIdStopsTheRun) {
  auto executor = armed(ladder());
  const auto intent = sendSpin(executor, 1);
  executor.settled(settlementFor(intent, "tx-1", 0, ready(1)));
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "下一局狀態待核對，已停止");
  EXPECT_EQ(executor.rounds(), 1);
}

// Stop loss: two zero-payout spins at 100 lose 200 and reach the limit. Max spend: after 200
// spent, 50 remains, which is less than the next 100 stake.
TEST(JixSlotAutoExecutorSettlement, LimitsEndTheRunAfterBooking) {
  auto lossLimited = ladder();
  lossLimited.stopLoss = 200;
  auto spendLimited = ladder();
  spendLimited.maxSpend = 250;
  const struct {
    const char* name;
    JixSlotAutoConfig config;
    std::int64_t spins;
    const char* detail;
  } cases[] = {{"StopLoss", lossLimited, 2, "已達停損設定"},
               {"NextStakeOverBudget", spendLimited, 2, "剩餘投入額不足下一局"}};
  for (const auto& row : cases) {
    auto executor = armed(row.config);
    playSpins(executor, 1, row.spins);
    EXPECT_EQ(executor.phase(), Phase::completed) << row.name;
    EXPECT_EQ(executor.detail(), row.detail) << row.name;
  }
}

// The second run's receipt reuses tx-1 from the completed first run. The executor sends it to
// review instead of booking it.
TEST(JixSlotAutoExecutorReceipt, ATransactionFromAnEarlierRunGoesToReview) {
  auto executor = armed(flatTail());
  const auto first = sendSpin(executor, 1);
  executor.settled(settlementFor(first, "tx-1", 0, ready(2), true));
  ASSERT_TRUE(executor.arm(flatTail(), snapshot(ready(1)), kNow, true, false));
  const auto read = snapshot(ready(1));
  const auto intent = executor.propose(read, kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled(intent->id, true);
  ASSERT_TRUE(executor.takeForDispatch(intent->id, read, kNow).has_value());
  executor.accepted(receiptFor(*intent, "tx-1"));
  EXPECT_EQ(executor.phase(), Phase::needsReview);
  EXPECT_EQ(executor.detail(), "下注結果待核對，不會重送");
}

// Stopping during an accepted spin keeps the phase until settlement arrives. The spin is still
// booked: a 300 payout minus the 100 stake gives a net of 200.
TEST(JixSlotAutoExecutorStop, StopWhileAcceptedBooksTheSettlementThenStops) {
  auto executor = armed(ladder());
  const auto intent = sendSpin(executor, 1);
  executor.stop();
  EXPECT_EQ(executor.phase(), Phase::accepted);
  EXPECT_EQ(executor.detail(), "已停止，等待整輪結算");
  executor.settled(settlementFor(intent, "tx-1", 300, ready(2)));
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "已停止");
  EXPECT_EQ(executor.net(), 200);
}

// A duplicate notice for another intent ID is ignored. One for the dispatched intent stops the run
// and clears pending without asking for review.
TEST(JixSlotAutoExecutorDispatch, DuplicateReadyIdNotSentStopsWithoutReview) {
  auto executor = armed(ladder());
  const auto read = snapshot(ready(1));
  const auto intent = executor.propose(read, kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled(intent->id, true);
  ASSERT_TRUE(executor.takeForDispatch(intent->id, read, kNow).has_value());
  executor.duplicateReadyIDNotSent("other");
  EXPECT_EQ(executor.phase(), Phase::sent);
  executor.duplicateReadyIDNotSent(intent->id);
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "這個局次已有紀錄，本次未下注");
  EXPECT_FALSE(executor.pending().has_value());
}

}  // namespace
}  // namespace jix::automation
