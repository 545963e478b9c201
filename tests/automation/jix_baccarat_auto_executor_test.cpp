/*
 * Exercises the baccarat auto executor as a state machine: arm it against a snapshot, then for
 * each round propose an intent, mark it journaled, take it for dispatch, record the receipt and
 * book the settlement. The helper functions build a config, snapshot, receipt and settlement that
 * all agree, so each test changes only the field it is about. Every test checks the phase and
 * detail text the executor ends in. The static rules for freshness, round ids and stake limits are
 * checked directly.
 */
#include "automation/jix_baccarat_auto_executor.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace jix::automation {
namespace {

using Phase = JixBaccaratAutoExecutor::Phase;

// One fixed clock reading is used as now throughout, so offsets such as 2'999 and 3'000 in the
// freshness cases are exact.
constexpr std::int64_t kNow = 1'800'000'000'000;

JixBaccaratAutoConfig config() {
  // The first four values match the snapshot helper. The 100 is the stake, which is why a max
  // spend of 99 is refused below. The three optional limits are left unset, so no run ends early
  // unless a test sets one.
  return {"acct-1", "conn-1", "5.2.0", 12, 100, std::nullopt, std::nullopt, std::nullopt};
}

// Defaults to a reading taken exactly at kNow. The flags all start true so a test can clear one,
// such as bettingOpen. The trailing numbers are what the stake test measures against: 250 passes,
// 275 is off the step, 50 is under the minimum and 10'050 is over the maximum.
JixBaccaratAutoSnapshot snapshot(std::string round, std::int64_t observedAt = kNow) {
  return {"acct-1", "conn-1", "5.2.0", 12,   std::move(round), observedAt, true,   true,
          true,     true,     true,    true, 1'000'000,        100,        10'000, 50};
}

// The receipt agrees with the intent in every field and is marked authoritative, so any one change
// a test makes turns it doubtful.
JixBaccaratBetReceipt receiptFor(const JixBaccaratBetIntent& intent, std::string ticket) {
  return {intent.id,   intent.account, intent.connection, intent.table, intent.round,
          intent.side, intent.stake,   std::move(ticket), true};
}

// Settles the full stake of the intent, so net moves by payout minus stake: a payout of 200 on a
// stake of 100 adds 100, and 195 adds 95.
JixBaccaratSettlement settlementFor(const JixBaccaratBetIntent& intent, std::string ticket, std::int64_t payout) {
  return {std::move(ticket), intent.table, intent.round, intent.stake, payout, true};
}

// Arms on round 10 and returns the executor ready for round `round`'s proposal.
JixBaccaratAutoExecutor armed(const JixBaccaratAutoConfig& armedWith = config()) {
  JixBaccaratAutoExecutor executor;
  // Consent is given and no unresolved journal is reported. Round 10 is recorded as the arming
  // round, so the first round a test can bet is 11.
  EXPECT_TRUE(executor.arm(armedWith, snapshot("10"), kNow, true, false));
  return executor;
}

// Takes one bet from proposal to acceptance on `round`, at time `at`.
JixBaccaratBetIntent placeBet(JixBaccaratAutoExecutor& executor, const std::string& round, std::int64_t at,
                              const std::string& ticket) {
  const auto intent = executor.propose(snapshot(round, at), "banker", at);
  EXPECT_TRUE(intent.has_value());
  // When the proposal fails, this returns an empty intent so the caller keeps running; the EXPECT
  // above has already failed the test.
  if (!intent) return {};
  // The steps run journaled, takeForDispatch, accepted, in the order the executor needs, each
  // keyed by the id from the proposal.
  executor.journaled(intent->id, true);
  EXPECT_TRUE(executor.takeForDispatch(intent->id, snapshot(round, at), at).has_value());
  executor.accepted(receiptFor(*intent, ticket));
  EXPECT_EQ(executor.phase(), Phase::accepted);
  return *intent;
}

// fresh accepts readings up to 2'999 old and refuses 3'000. A reading from the future also fails,
// and so does an observation time of 0, even though it is only 2'000 before now.
TEST(JixBaccaratAutoExecutorRules, FreshnessEndsAtThreeSeconds) {
  EXPECT_TRUE(JixBaccaratAutoExecutor::fresh(kNow - 2'999, kNow));
  EXPECT_FALSE(JixBaccaratAutoExecutor::fresh(kNow - 3'000, kNow));
  EXPECT_FALSE(JixBaccaratAutoExecutor::fresh(kNow + 1, kNow));
  EXPECT_FALSE(JixBaccaratAutoExecutor::fresh(0, 2'000));
}

// Valid ids are 1 to 18 digits with at least one nonzero digit. Leading zeros are allowed, so
// "007" passes, while the 19-digit value fails.
TEST(JixBaccaratAutoExecutorRules, RoundIdsAreShortDigitStringsNotZerosOnly) {
  const struct {
    const char* round;
    bool valid;
  } cases[] = {{"0", false},
               {"0000", false},
               {"007", true},
               {"", false},
               {"12a", false},
               {"999999999999999999", true},
               {"1000000000000000000", false}};
  for (const auto& row : cases) {
    EXPECT_EQ(JixBaccaratAutoExecutor::validRound(row.round), row.valid) << row.round;
  }
}

// Each row changes only the balance. A stake equal to the balance passes, but 300 against 299
// fails. A snapshot without an increment refuses even a stake of 100.
TEST(JixBaccaratAutoExecutorRules, StakeMustSitOnTheTableStepAndWithinBalance) {
  const struct {
    const char* name;
    std::int64_t stake;
    std::int64_t balance;
    bool valid;
  } cases[] = {{"OnStep", 250, 10'000, true},       {"OffStep", 275, 10'000, false},
               {"EqualToBalance", 250, 250, true},  {"CentOverBalance", 300, 299, false},
               {"UnderMinimum", 50, 10'000, false}, {"OverMaximum", 10'050, 1'000'000, false}};
  for (const auto& row : cases) {
    auto read = snapshot("11");
    read.balance = row.balance;
    EXPECT_EQ(JixBaccaratAutoExecutor::limitsValid(read, row.stake), row.valid) << row.name;
  }
  auto unknownIncrement = snapshot("11");
  unknownIncrement.increment.reset();
  EXPECT_FALSE(JixBaccaratAutoExecutor::limitsValid(unknownIncrement, 100));
}

// Every refused arm must leave the executor idle with empty detail. The cases are no consent, an
// unresolved journal flag, a reading exactly 3'000 old, and a max spend of 99 below the 100 stake.
TEST(JixBaccaratAutoExecutorArm, RefusesWithoutConsentOrWithAnUnresolvedJournalAndChangesNothing) {
  JixBaccaratAutoExecutor executor;
  EXPECT_FALSE(executor.arm(config(), snapshot("10"), kNow, false, false));
  EXPECT_FALSE(executor.arm(config(), snapshot("10"), kNow, true, true));
  auto stale = snapshot("10", kNow - 3'000);
  EXPECT_FALSE(executor.arm(config(), stale, kNow, true, false));
  auto maxSpendUnderStake = config();
  maxSpendUnderStake.maxSpend = 99;
  EXPECT_FALSE(executor.arm(maxSpendUnderStake, snapshot("10"), kNow, true, false));
  EXPECT_EQ(executor.phase(), Phase::idle);
  EXPECT_EQ(executor.detail(), "");
}

// Round 10 was seen at arming, so proposing on it only keeps the executor waiting. Round 11 yields
// an intent whose id is 32 lowercase hex characters.
TEST(JixBaccaratAutoExecutorPropose, NeverBetsTheRoundSeenAtArming) {
  auto executor = armed();
  EXPECT_FALSE(executor.propose(snapshot("10"), "banker", kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::waiting);
  const auto intent = executor.propose(snapshot("11"), "player", kNow);
  ASSERT_TRUE(intent.has_value());
  EXPECT_EQ(intent->round, "11");
  EXPECT_EQ(intent->side, "player");
  EXPECT_EQ(intent->id.size(), 32U);
  EXPECT_EQ(intent->id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(executor.detail(), "準備核對本局");
}

// A tie or a missing signal places no bet, but the reading at kNow + 500 is still recorded. The
// next reading, observed at kNow + 400, is older than that, so the executor stops. A closed table
// only keeps it waiting.
TEST(JixBaccaratAutoExecutorPropose, UnusableSignalStillAdvancesTheLastReading) {
  const std::optional<std::string> tie = "tie";
  for (const auto& signal : {tie, std::optional<std::string>{}}) {
    auto executor = armed();
    EXPECT_FALSE(executor.propose(snapshot("11", kNow + 500), signal, kNow + 500).has_value());
    EXPECT_EQ(executor.phase(), Phase::waiting);
    EXPECT_FALSE(executor.propose(snapshot("11", kNow + 400), "banker", kNow + 600).has_value());
    EXPECT_EQ(executor.phase(), Phase::stopped);
    EXPECT_EQ(executor.detail(), "連線或下注狀態待核對");
  }
  auto executor = armed();
  auto closed = snapshot("11");
  closed.bettingOpen = false;
  EXPECT_FALSE(executor.propose(closed, "banker", kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::waiting);
}

// Limits are checked at proposal time. After one bet, a one-round limit completes the run. After
// two stakes of 100, a max spend of 200 completes it, because a third bet would reach 300.
TEST(JixBaccaratAutoExecutorPropose, LimitsEndTheRunBeforeTheBetThatWouldPassThem) {
  auto roundsLimited = config();
  roundsLimited.maxRounds = 1;
  auto spendLimited = config();
  spendLimited.maxSpend = 200;
  const struct {
    const char* name;
    JixBaccaratAutoConfig armedWith;
    int betsBefore;
    const char* detail;
  } cases[] = {{"MaxRounds", roundsLimited, 1, "已達局數"}, {"MaxSpend", spendLimited, 2, "已達投入設定"}};
  for (const auto& row : cases) {
    auto executor = armed(row.armedWith);
    std::int64_t at = kNow;
    // Each bet uses a new round and a time 10 later, and pays 200 on 100, so no loss limit is
    // involved.
    for (int bet = 0; bet < row.betsBefore; ++bet) {
      const std::string round = std::to_string(11 + bet);
      const auto intent = placeBet(executor, round, at, "t-" + round);
      executor.settled(settlementFor(intent, "t-" + round, 200));
      EXPECT_EQ(executor.phase(), Phase::waiting) << row.name;
      at += 10;
    }
    EXPECT_FALSE(executor.propose(snapshot("50", at), "banker", at).has_value()) << row.name;
    EXPECT_EQ(executor.phase(), Phase::completed) << row.name;
    EXPECT_EQ(executor.detail(), row.detail) << row.name;
  }
}

// Two losing stakes of 500 put net at -1000, equal to the 1000 stop loss, and reaching it exactly
// is enough to complete the run.
TEST(JixBaccaratAutoExecutorPropose, StopLossReachedExactlyCompletesTheRun) {
  auto lossLimited = config();
  lossLimited.stopLoss = 1000;
  lossLimited.stake = 500;
  auto executor = armed(lossLimited);
  placeBet(executor, "11", kNow, "t-11");
  // A payout of 0 loses the whole stake.
  executor.settled({"t-11", 12, "11", 500, 0, true});
  placeBet(executor, "12", kNow + 1, "t-12");
  executor.settled({"t-12", 12, "12", 500, 0, true});
  EXPECT_EQ(executor.net(), -1000);
  EXPECT_FALSE(executor.propose(snapshot("13", kNow + 2), "banker", kNow + 2).has_value());
  EXPECT_EQ(executor.phase(), Phase::completed);
  EXPECT_EQ(executor.detail(), "已達停損設定");
}

// A journaled call for an unknown id is ignored, and so is a takeForDispatch for one. A snapshot
// of round 12, while the intent is for round 11, stops the run without sending.
TEST(JixBaccaratAutoExecutorDispatch, ForeignIdsChangeNothingAndAChangedTableAbandonsTheBet) {
  auto executor = armed();
  const auto intent = executor.propose(snapshot("11"), "banker", kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled("ffffffffffffffffffffffffffffffff", false);
  EXPECT_EQ(executor.phase(), Phase::journal);
  executor.journaled(intent->id, true);
  EXPECT_FALSE(executor.takeForDispatch("other", snapshot("11"), kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::prepared);
  EXPECT_FALSE(executor.takeForDispatch(intent->id, snapshot("12"), kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "本局狀態已改變，未送出");
}

// Each row spoils one receipt field. A 129-byte ticket fails, while the short "t-1" passes. Every
// doubtful receipt leaves the bet in review instead of resending it.
TEST(JixBaccaratAutoExecutorReceipt, DoubtfulReceiptsPutTheBetInReview) {
  const struct {
    const char* name;
    void (*change)(JixBaccaratBetReceipt&);
  } cases[] = {
      {"NotAuthoritative", [](JixBaccaratBetReceipt& r) { r.authoritative = false; }},
      {"EmptyTicket", [](JixBaccaratBetReceipt& r) { r.ticketID.clear(); }},
      {"TicketOf129Bytes", [](JixBaccaratBetReceipt& r) { r.ticketID = std::string(129, 't'); }},
      {"StakeOneCentOff", [](JixBaccaratBetReceipt& r) { r.stake += 1; }},
      {"OtherIntent", [](JixBaccaratBetReceipt& r) { r.intentID = "0"; }},
  };
  for (const auto& row : cases) {
    auto executor = armed();
    const auto intent = executor.propose(snapshot("11"), "banker", kNow);
    ASSERT_TRUE(intent.has_value());
    executor.journaled(intent->id, true);
    ASSERT_TRUE(executor.takeForDispatch(intent->id, snapshot("11"), kNow).has_value());
    auto receipt = receiptFor(*intent, "t-1");
    row.change(receipt);
    executor.accepted(receipt);
    EXPECT_EQ(executor.phase(), Phase::needsReview) << row.name;
    EXPECT_EQ(executor.detail(), "下注結果待核對，不會重送") << row.name;
  }
}

// The second bet's receipt reuses the ticket already booked by the first, and the executor sends
// it to review instead of booking it again.
TEST(JixBaccaratAutoExecutorReceipt, ATicketIsNeverBookedTwice) {
  auto executor = armed();
  const auto first = placeBet(executor, "11", kNow, "t-same");
  executor.settled(settlementFor(first, "t-same", 200));
  const auto second = executor.propose(snapshot("12"), "banker", kNow);
  ASSERT_TRUE(second.has_value());
  executor.journaled(second->id, true);
  ASSERT_TRUE(executor.takeForDispatch(second->id, snapshot("12"), kNow).has_value());
  executor.accepted(receiptFor(*second, "t-same"));
  EXPECT_EQ(executor.phase(), Phase::needsReview);
  EXPECT_EQ(executor.detail(), "下注結果待核對，不會重送");
}

// An uncertain send for another id is ignored, while for this intent it moves to review. A later
// matching receipt restores acceptance. After settlement the run stops instead of resuming, with
// net 195 - 100 = 95.
TEST(JixBaccaratAutoExecutorReceipt, LateReceiptAfterAnUncertainSendSettlesAndThenStops) {
  auto executor = armed();
  const auto intent = executor.propose(snapshot("11"), "banker", kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled(intent->id, true);
  ASSERT_TRUE(executor.takeForDispatch(intent->id, snapshot("11"), kNow).has_value());
  executor.transportUncertain("someone-else");
  EXPECT_EQ(executor.phase(), Phase::sent);
  executor.transportUncertain(intent->id);
  EXPECT_EQ(executor.phase(), Phase::needsReview);
  executor.accepted(receiptFor(*intent, "t-1"));
  EXPECT_EQ(executor.phase(), Phase::accepted);
  executor.settled(settlementFor(*intent, "t-1", 195));
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "已停止");
  EXPECT_EQ(executor.net(), 95);
}

// Payouts of -1 and 1'000'000'000'000 are both refused at settlement, leaving the bet in review.
TEST(JixBaccaratAutoExecutorSettlement, PayoutOutsideItsRangeGoesToReview) {
  for (const std::int64_t payout : {std::int64_t{-1}, std::int64_t{1'000'000'000'000}}) {
    auto executor = armed();
    const auto intent = placeBet(executor, "11", kNow, "t-1");
    executor.settled(settlementFor(intent, "t-1", payout));
    EXPECT_EQ(executor.phase(), Phase::needsReview) << payout;
    EXPECT_EQ(executor.detail(), "結算待核對") << payout;
  }
}

// What stop does depends on the bet's stage. Before dispatch it drops the pending intent. After
// dispatch it waits for review, and keeps its stop detail even when the send is later reported
// uncertain. After acceptance it waits for settlement and then stops.
TEST(JixBaccaratAutoExecutorStop, DependsOnHowFarTheBetHasGone) {
  {
    auto executor = armed();
    const auto intent = executor.propose(snapshot("11"), "banker", kNow);
    executor.journaled(intent->id, true);
    executor.stop();
    EXPECT_EQ(executor.phase(), Phase::stopped);
    EXPECT_FALSE(executor.pending().has_value());
  }
  {
    auto executor = armed();
    const auto intent = executor.propose(snapshot("11"), "banker", kNow);
    executor.journaled(intent->id, true);
    ASSERT_TRUE(executor.takeForDispatch(intent->id, snapshot("11"), kNow).has_value());
    executor.stop();
    EXPECT_EQ(executor.phase(), Phase::needsReview);
    EXPECT_EQ(executor.detail(), "已停止，下注結果待核對");
    executor.transportUncertain(intent->id);
    EXPECT_EQ(executor.detail(), "已停止，下注結果待核對");
  }
  {
    auto executor = armed();
    const auto intent = placeBet(executor, "11", kNow, "t-1");
    executor.stop();
    EXPECT_EQ(executor.detail(), "已停止，等待本局結算");
    executor.settled(settlementFor(intent, "t-1", 200));
    EXPECT_EQ(executor.phase(), Phase::stopped);
    EXPECT_EQ(executor.detail(), "已停止");
  }
}

// A journal left unresolved is reported at recovery and blocks arming until provenUnsent confirms
// nothing was sent. Only then does arm succeed again.
TEST(JixBaccaratAutoExecutorRecovery, ProvenUnsentNeedsANewArming) {
  JixBaccaratAutoExecutor executor;
  executor.recoverUnresolvedJournal(true);
  EXPECT_EQ(executor.detail(), "上一筆未送出，請確認後重新設定");
  EXPECT_FALSE(executor.arm(config(), snapshot("10"), kNow, true, false));
  executor.provenUnsent();
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "上一筆未送出，請重新設定");
  EXPECT_TRUE(executor.arm(config(), snapshot("10"), kNow, true, false));
}

// Books kReceiptLimit distinct tickets on rounds 11 onward, settling each bet so the executor
// returns to waiting. With no round or spend limit set, only the full store stops the next
// proposal, and it also blocks a new arming.
TEST(JixBaccaratAutoExecutorReceipt, TenThousandTicketsFillTheReceiptStore) {
  auto executor = armed();
  std::int64_t at = kNow;
  for (std::size_t bet = 0; bet < JixBaccaratAutoExecutor::kReceiptLimit; ++bet) {
    const std::string round = std::to_string(11 + bet);
    auto read = snapshot(round, at);
    const auto intent = executor.propose(read, "banker", at);
    ASSERT_TRUE(intent.has_value()) << bet;
    executor.journaled(intent->id, true);
    ASSERT_TRUE(executor.takeForDispatch(intent->id, read, at).has_value());
    executor.accepted(receiptFor(*intent, "t-" + round));
    executor.settled(settlementFor(*intent, "t-" + round, 200));
  }
  EXPECT_FALSE(executor.propose(snapshot("99999", at), "banker", at).has_value());
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "交易紀錄需重新核對");
  EXPECT_FALSE(executor.arm(config(), snapshot("99999", at), at, true, false));
}

// Equality after toJson and fromJson shows every field survives the round trip, and dropping stake
// alone makes parsing fail.
TEST(JixBaccaratBetIntentJson, RoundTripsAndRequiresEveryField) {
  const JixBaccaratBetIntent intent{"0123456789abcdef0123456789abcdef", "a", "c", "v", 12, "11", "banker", 100, 5};
  EXPECT_EQ(JixBaccaratBetIntent::fromJson(intent.toJson()), intent);
  auto missingStake = intent.toJson();
  missingStake.erase("stake");
  EXPECT_FALSE(JixBaccaratBetIntent::fromJson(missingStake).has_value());
}

}  // namespace
}  // namespace jix::automation
