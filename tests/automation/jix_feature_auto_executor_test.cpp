/*
 * Drives a JixFeatureAutoExecutor through its phases and checks its phase and detail text after
 * each step. The helpers build one matching configuration, snapshot and settled board, arm an
 * executor on board b-0, and walk the path every purchase takes. On that path, propose returns an
 * intent and moves to journal, journaled confirms the intent was written, takeForDispatch rechecks
 * it against a fresh snapshot, and accepted books the receipt. settled then closes the purchase,
 * returning to watching or ending in completed, stopped or needsReview. Each case moves one input
 * across one edge of one guard.
 */
#include "automation/jix_feature_auto_executor.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "symbols/symbol_fixtures.hpp"

namespace jix::automation {
namespace {

using Phase = JixFeatureAutoExecutor::Phase;

// The current time passed to every call; the board and snapshot ages the cases probe are plain
// differences from it, such as kNow - 15'000.
constexpr std::int64_t kNow = 1'800'000'000'000;

JixFeatureAutoConfig config() {
  // The 5'000 here is the highest price a purchase may show: PriceAndBalanceEdges buys at exactly
  // 5'000 and stops at 5'001.
  return {"acct", "conn", "golden-seth", "v1", "123", std::nullopt, "buy-free", 5'000, std::nullopt};
}

JixFeatureAutoSnapshot snapshot(std::string boardID, std::int64_t observedAt = kNow) {
  // All flags are true, the shown price is 5'000 and the balance 100'000, so a snapshot passes
  // every check until a case changes one field; q-1 is the quote that takeForDispatch compares
  // against.
  return {"acct", "conn",     "golden-seth", "v1",  "123",  std::nullopt, std::move(boardID),
          "q-1",  "buy-free", observedAt,    true,  true,   true,         true,
          true,   true,       true,          5'000, 100'000};
}

// A base-game board of room 123 with three eyes, which the rule below matches.
symbols::JixSymbolBoard board(const std::string& id, std::int64_t at = kNow - 1'000) {
  // RuleNotMet overwrites cell 2 of these three cells, after which kRule no longer matches.
  auto settled = symbols::test::board({4, 4, 4}, id, at);
  settled.freeGame = false;
  settled.room = "123";
  return settled;
}

const symbols::JixSymbolProfile kProfile = symbols::test::atgProfile("golden-seth");
const symbols::JixSymbolSettings kRule = symbols::test::rule({{"eye", 3}});

// The Arm test shows that true then false is the only flag pair among those tried that arming
// accepts; b-0, the board on screen here, is never bought on afterwards.
JixFeatureAutoExecutor armed(const JixFeatureAutoConfig& armedWith = config()) {
  JixFeatureAutoExecutor executor;
  // An expectation rather than an assertion, because a helper that returns a value cannot use
  // ASSERT_*; a failed arm still reports at the calling test.
  EXPECT_TRUE(executor.arm(armedWith, snapshot("b-0"), kNow, true, false));
  return executor;
}

// Copies every field from the intent so that accepted finds the receipt matching what was
// dispatched; only the transaction id comes from the caller.
JixFeaturePurchaseReceipt receiptFor(const JixFeaturePurchaseIntent& intent, std::string transaction) {
  return {intent.id,      intent.account, intent.connection,      intent.game,
          intent.room,    intent.mode,    intent.boardID,         intent.quoteID,
          intent.feature, intent.price,   std::move(transaction), true};
}

// The payout minus the intent's price is what net() accumulates: a payout of 0 on a 5'000 purchase
// gives -5'000.
JixFeatureSettlement settlementFor(const JixFeaturePurchaseIntent& intent, std::string transaction,
                                   std::int64_t payout) {
  return {std::move(transaction), intent.game, intent.room, intent.mode, intent.feature,
          intent.price,           payout,      true,        true};
}

// Buys on board `boardID` up to the booked receipt.
JixFeaturePurchaseIntent buy(JixFeatureAutoExecutor& executor, const std::string& boardID,
                             const std::string& transaction) {
  // Runs the steps in the order the executor requires, proposing, journaling, taking for dispatch
  // and then booking, and ends in the accepted phase.
  const auto intent = executor.propose(snapshot(boardID), board(boardID), kRule, kProfile, kNow);
  EXPECT_TRUE(intent.has_value());
  // An empty intent lets the calling test carry on after a failed expectation instead of
  // dereferencing an empty optional.
  if (!intent) return {};
  executor.journaled(intent->id, true);
  // The same board and quote as the proposal, so the recheck before dispatch passes.
  EXPECT_TRUE(executor.takeForDispatch(intent->id, snapshot(boardID), kNow).has_value());
  executor.accepted(receiptFor(*intent, transaction));
  EXPECT_EQ(executor.phase(), Phase::accepted);
  return *intent;
}

// Refusals cover a false first flag, a true second flag, a seven-digit room, and arming an
// executor that is already running.
TEST(JixFeatureAutoExecutorArm, RefusesAndLeavesEveryFieldAsItWas) {
  JixFeatureAutoExecutor executor;
  EXPECT_FALSE(executor.arm(config(), snapshot("b-0"), kNow, false, false));
  EXPECT_FALSE(executor.arm(config(), snapshot("b-0"), kNow, true, true));
  auto sevenDigitRoom = config();
  sevenDigitRoom.room = "1234567";
  EXPECT_FALSE(executor.arm(sevenDigitRoom, snapshot("b-0"), kNow, true, false));
  // The three refused arms left the fresh executor idle rather than half-configured.
  EXPECT_EQ(executor.phase(), Phase::idle);
  auto running = armed();
  EXPECT_FALSE(running.arm(config(), snapshot("b-0"), kNow, true, false));
  // The running executor keeps the detail text it had after its own arming, so a refused second
  // arm changed nothing.
  EXPECT_EQ(running.detail(), "等待新的圖案條件");
}

TEST(JixFeatureAutoExecutorPropose, TheBoardOnScreenAtArmingIsNeverBoughtOn) {
  auto executor = armed();
  // Refused because b-0 was already on screen when the executor was armed; the executor keeps
  // watching rather than stopping.
  EXPECT_FALSE(executor.propose(snapshot("b-0"), board("b-0"), kRule, kProfile, kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::watching);
  EXPECT_TRUE(executor.propose(snapshot("b-1"), board("b-1"), kRule, kProfile, kNow).has_value());
}

TEST(JixFeatureAutoExecutorPropose, BoardsThatDoNotCallForAPurchaseArePassedOverSilently) {
  const struct {
    const char* name;
    void (*change)(symbols::JixSymbolBoard&, symbols::JixSymbolProfile&);
    bool buys;
  } cases[] = {
      {"SettledJustInside", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.at = kNow - 14'999; }, true},
      {"SettledFifteenSecondsAgo", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.at = kNow - 15'000; },
       false},
      {"FreeGameFlagAbsent", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.freeGame.reset(); }, false},
      {"FreeGameBoard", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.freeGame = true; }, false},
      {"NotNew", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.isNew = false; }, false},
      {"RuleNotMet", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.cells[2] = 1; }, false},
      {"RsgProviderWithARoom", [](symbols::JixSymbolBoard&, symbols::JixSymbolProfile& p) { p.provider = "RSG"; },
       false},
      {"UnknownProvider", [](symbols::JixSymbolBoard&, symbols::JixSymbolProfile& p) { p.provider = "XYZ"; }, false},
      {"OtherRoom", [](symbols::JixSymbolBoard& b, symbols::JixSymbolProfile&) { b.room = "124"; }, false},
  };
  // A fresh executor for each row, so an earlier row's phase cannot decide a later one.
  for (const auto& row : cases) {
    auto executor = armed();
    auto settled = board("b-1");
    auto profile = kProfile;
    row.change(settled, profile);
    // The age boundary is strict: a board settled 14'999 before kNow is bought, and one settled
    // 15'000 before kNow is not. Every refusal leaves the phase at watching, while a purchase
    // moves it to journal.
    EXPECT_EQ(executor.propose(snapshot("b-1"), settled, kRule, profile, kNow).has_value(), row.buys) << row.name;
    EXPECT_EQ(executor.phase(), row.buys ? Phase::journal : Phase::watching) << row.name;
  }
}

TEST(JixFeatureAutoExecutorPropose, PriceAndBalanceEdges) {
  const struct {
    const char* name;
    std::int64_t price;
    std::int64_t balance;
    Phase phase;
    const char* detail;
  } cases[] = {
      {"PriceEqualToMaximum", 5'000, 100'000, Phase::journal, "準備核對免費局價格"},
      {"BalanceEqualToPrice", 4'000, 4'000, Phase::journal, "準備核對免費局價格"},
      {"OneCentOverMaximum", 5'001, 100'000, Phase::stopped, "免費局價格超過設定"},
      {"BalanceUnderPrice", 4'000, 3'999, Phase::stopped, "免費局價格或餘額待核對"},
      {"ZeroPrice", 0, 100'000, Phase::stopped, "免費局價格或餘額待核對"},
  };
  // Equality passes on both edges: a price equal to the maximum, and a balance equal to the price.
  // An excess price stops the run with its own detail text, while a short balance or a zero price
  // shares a second one.
  for (const auto& row : cases) {
    auto executor = armed();
    auto read = snapshot("b-1");
    read.displayedPrice = row.price;
    read.balance = row.balance;
    (void)executor.propose(read, board("b-1"), kRule, kProfile, kNow);
    EXPECT_EQ(executor.phase(), row.phase) << row.name;
    EXPECT_EQ(executor.detail(), row.detail) << row.name;
  }
}

// A snapshot must be newer than kNow - 3'000: one observed 2'999 before kNow buys, while one
// observed 3'000 before kNow stops the run.
TEST(JixFeatureAutoExecutorPropose, StaleOrOlderSnapshotsStopTheRun) {
  {
    JixFeatureAutoExecutor executor;
    ASSERT_TRUE(executor.arm(config(), snapshot("b-0", kNow - 2'999), kNow, true, false));
    EXPECT_TRUE(executor.propose(snapshot("b-1", kNow - 2'999), board("b-1"), kRule, kProfile, kNow).has_value());
  }
  {
    JixFeatureAutoExecutor executor;
    ASSERT_TRUE(executor.arm(config(), snapshot("b-0", kNow - 2'999), kNow, true, false));
    (void)executor.propose(snapshot("b-1", kNow - 3'000), board("b-1"), kRule, kProfile, kNow);
    EXPECT_EQ(executor.detail(), "遊戲狀態待核對");
  }
  {
    // Armed with a snapshot observed at kNow; a later snapshot observed at kNow - 1 is older than
    // the one armed with, and that alone stops the run.
    auto executor = armed();
    (void)executor.propose(snapshot("b-1", kNow - 1), board("b-1"), kRule, kProfile, kNow);
    EXPECT_EQ(executor.detail(), "遊戲狀態待核對");
  }
}

// The quote changes between journaling and dispatch; takeForDispatch then returns nothing and
// stops the run rather than buying at a quote that was not checked.
TEST(JixFeatureAutoExecutorDispatch, AChangedQuoteIsNeverBought) {
  auto executor = armed();
  const auto intent = executor.propose(snapshot("b-1"), board("b-1"), kRule, kProfile, kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled(intent->id, true);
  auto changed = snapshot("b-1");
  changed.quoteID = "q-2";
  EXPECT_FALSE(executor.takeForDispatch(intent->id, changed, kNow).has_value());
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "盤面或價格已變，未購買");
}

// With maximumPurchases at 2, the first settlement returns to watching with net 0 - 5'000 =
// -5'000. The second settlement completes the run, and any later proposal is refused.
TEST(JixFeatureAutoExecutorSettlement, PurchaseLimitCompletesAfterTheSecondSettlement) {
  auto twice = config();
  twice.maximumPurchases = 2;
  auto executor = armed(twice);
  const auto first = buy(executor, "b-1", "tx-1");
  executor.settled(settlementFor(first, "tx-1", 0));
  EXPECT_EQ(executor.phase(), Phase::watching);
  EXPECT_EQ(executor.net(), -5'000);
  const auto second = buy(executor, "b-2", "tx-2");
  executor.settled(settlementFor(second, "tx-2", 12'000));
  EXPECT_EQ(executor.phase(), Phase::completed);
  EXPECT_EQ(executor.detail(), "已達購買次數");
  EXPECT_FALSE(executor.propose(snapshot("b-3"), board("b-3"), kRule, kProfile, kNow).has_value());
}

// Each row spoils one field of an otherwise matching settlement. These fields are a payout below
// zero or far above any price, free games not yet finished, and a transaction id other than the
// receipt's. Each spoiled field sends the run to needsReview.
TEST(JixFeatureAutoExecutorSettlement, DoubtfulSettlementsGoToReview) {
  const struct {
    const char* name;
    void (*change)(JixFeatureSettlement&);
    const char* detail;
  } cases[] = {
      {"NegativePayout", [](JixFeatureSettlement& s) { s.payout = -1; }, "免費局結算待核對"},
      {"PayoutOverLimit", [](JixFeatureSettlement& s) { s.payout = 1'000'000'000'000; }, "免費局結算待核對"},
      {"FreeGamesUnfinished", [](JixFeatureSettlement& s) { s.freeGameComplete = false; }, "免費局結算待核對"},
      {"OtherTransaction", [](JixFeatureSettlement& s) { s.transactionID = "tx-9"; }, "免費局結算待核對"},
  };
  for (const auto& row : cases) {
    auto executor = armed();
    const auto intent = buy(executor, "b-1", "tx-1");
    auto settlement = settlementFor(intent, "tx-1", 100);
    row.change(settlement);
    executor.settled(settlement);
    EXPECT_EQ(executor.phase(), Phase::needsReview) << row.name;
    EXPECT_EQ(executor.detail(), row.detail) << row.name;
  }
}

// tx-1 was settled under the first arming; a receipt that reuses it after a stop and a new arming
// goes to needsReview, so the executor remembers transaction ids across armings.
TEST(JixFeatureAutoExecutorReceipt, ATransactionFromAnEarlierArmingGoesToReview) {
  auto executor = armed();
  const auto first = buy(executor, "b-1", "tx-1");
  executor.settled(settlementFor(first, "tx-1", 100));
  executor.stop();
  ASSERT_TRUE(executor.arm(config(), snapshot("b-5"), kNow, true, false));
  const auto intent = executor.propose(snapshot("b-6"), board("b-6"), kRule, kProfile, kNow);
  ASSERT_TRUE(intent.has_value());
  executor.journaled(intent->id, true);
  ASSERT_TRUE(executor.takeForDispatch(intent->id, snapshot("b-6"), kNow).has_value());
  executor.accepted(receiptFor(*intent, "tx-1"));
  EXPECT_EQ(executor.phase(), Phase::needsReview);
  EXPECT_EQ(executor.detail(), "購買結果待核對，不會重送");
}

// A stop during accepted does not end the run at once; the phase stays accepted until the
// settlement arrives, and only then becomes stopped.
TEST(JixFeatureAutoExecutorStop, StopWhileAcceptedEndsAfterTheSettlement) {
  auto executor = armed();
  const auto intent = buy(executor, "b-1", "tx-1");
  executor.stop();
  EXPECT_EQ(executor.phase(), Phase::accepted);
  EXPECT_EQ(executor.detail(), "已停止，等待免費局結算");
  executor.settled(settlementFor(intent, "tx-1", 100));
  EXPECT_EQ(executor.phase(), Phase::stopped);
  EXPECT_EQ(executor.detail(), "已停止");
}

// After recovering an unresolved journal entry, arming is refused until provenUnsent is called.
TEST(JixFeatureAutoExecutorRecovery, ProvenUnsentAllowsANewArming) {
  JixFeatureAutoExecutor executor;
  executor.recoverUnresolvedJournal(true);
  EXPECT_EQ(executor.detail(), "上一筆未送出，請確認後重新設定");
  EXPECT_FALSE(executor.arm(config(), snapshot("b-0"), kNow, true, false));
  executor.provenUnsent();
  EXPECT_EQ(executor.detail(), "上一筆未送出，請重新設定");
  EXPECT_TRUE(executor.arm(config(), snapshot("b-0"), kNow, true, false));
}

// A round trip through JSON omits an absent room and mode and reads them back as absent, so the
// decoded intent equals the original. A room stored as a number instead of text makes fromJson
// return nothing.
TEST(JixFeaturePurchaseIntentJson, LeavesOutAbsentRoomAndModeAndReadsThemBackAsAbsent) {
  const JixFeaturePurchaseIntent intent{"0123456789abcdef0123456789abcdef",
                                        "a",
                                        "c",
                                        "PowerOfThor",
                                        "v1",
                                        std::nullopt,
                                        std::nullopt,
                                        "b-1",
                                        "q-1",
                                        "buy-free",
                                        500,
                                        7};
  const auto json = intent.toJson();
  EXPECT_FALSE(json.contains("room"));
  EXPECT_FALSE(json.contains("mode"));
  EXPECT_EQ(JixFeaturePurchaseIntent::fromJson(json), intent);
  auto roomAsNumber = json;
  roomAsNumber["room"] = 12;
  EXPECT_FALSE(JixFeaturePurchaseIntent::fromJson(roomAsNumber).has_value());
}

}  // namespace
}  // namespace jix::automation
