/*
 * Drives JixBaccaratAutoCoordinator through arm, observe, stop, settle and
 * clearUnsentAfterConfirmation. It runs over a real journal in a scratch directory and an adapter
 * that the test answers by hand. A step runs in order: a first snapshot, a journal reservation, a
 * second snapshot for the last check, the journal marked dispatching, the bet, then the receipt
 * recorded; the settlement finally empties the journal. Answers reach the coordinator only when
 * the scheduler runs. How far the journal got when something failed decides the outcome: an empty
 * journal means stopped, and a record left reserved or dispatching means needsReview with no
 * automatic resend.
 */
#include "automation/jix_baccarat_auto_coordinator.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "automation/automation_coordinator_support.hpp"
#include "automation/journal_test_support.hpp"
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::automation {
namespace {

using Phase = JixBaccaratAutoExecutor::Phase;
using Delivery = JixPendingActionJournal::DeliveryState;

// Snapshot requests carry no data, so their pending queue holds an empty value next to each
// callback.
struct NoRequest {};

// Every call only queues its callback, so the test decides when and what it answers; betCalls
// counts bet calls, so a test can prove no bet was ever sent.
class FakeBaccaratAdapter final : public JixBaccaratAutomaticAdapter {
 public:
  test::PendingAnswers<NoRequest, std::optional<JixBaccaratAutoSnapshot>> snapshots;
  test::PendingAnswers<JixBaccaratBetIntent, std::optional<JixBaccaratBetReceipt>> bets;
  int betCalls = 0;

  void snapshot(SnapshotDone done) override { snapshots.push({}, std::move(done)); }
  void bet(const JixBaccaratBetIntent& intent, BetDone done) override {
    ++betCalls;
    bets.push(intent, std::move(done));
  }
};

JixBaccaratAutoConfig config() {
  // Its first four values match those of Harness::table, so snapshots built there fit this
  // configuration.
  return {"acct-1", "conn-1", "5.2.0", 12, 100, std::nullopt, std::nullopt, std::nullopt};
}

JixBaccaratBetReceipt receiptFor(const JixBaccaratBetIntent& intent, std::string ticket) {
  // Copies every field of the intent, so the receipt matches unless a test alters one, as
  // ReceiptDoesNotMatch does with the stake.
  return {intent.id,   intent.account, intent.connection, intent.table, intent.round,
          intent.side, intent.stake,   std::move(ticket), true};
}

JixBaccaratSettlement settlementFor(const JixBaccaratBetIntent& intent, std::string ticket, std::int64_t payout) {
  return {std::move(ticket), intent.table, intent.round, intent.stake, payout, true};
}

// A coordinator over a real journal in a scratch directory and an adapter the test answers by hand.
struct Harness {
  JixBaccaratAutoSnapshot table(const std::string& round) const {
    // The snapshot is stamped with the fake clock's current time; only the round varies between
    // calls.
    return {"acct-1", "conn-1", "5.2.0", 12,   round,     clock.nowMs(), true,   true,
            true,     true,     true,    true, 1'000'000, 100,           10'000, 50};
  }

  // Arms on round 10; the next betting round is 11.
  void armed() {
    // Arming reads one snapshot, on round 10, and must answer true before any step can start.
    std::optional<bool> result;
    coordinator.arm(config(), true, [&](bool armed) { result = armed; });
    answerSnapshot(table("10"));
    ASSERT_EQ(result, true);
  }

  void answerSnapshot(std::optional<JixBaccaratAutoSnapshot> snapshot) {
    adapter.snapshots.answer(std::move(snapshot));
    // Answering only queues the coordinator's continuation; runUntilIdle lets it run, which the
    // later-turn test shows by leaving this call out.
    scheduler.runUntilIdle();
  }
  void answerBet(std::optional<JixBaccaratBetReceipt> receipt) {
    adapter.bets.answer(std::move(receipt));
    scheduler.runUntilIdle();
  }

  void observe() {
    coordinator.observe("banker", [this](bool accepted) { stepResult = accepted; });
  }

  // Starts a step on round 11 and answers both snapshots, up to the bet waiting in the adapter.
  JixBaccaratBetIntent stepToBet() {
    observe();
    answerSnapshot(table("11"));
    answerSnapshot(table("11"));
    EXPECT_EQ(adapter.bets.size(), 1U);
    // Both snapshots are on round 11, so the last check passes. A default intent is returned
    // unless exactly one bet is waiting.
    return adapter.bets.size() == 1 ? adapter.bets.front() : JixBaccaratBetIntent{};
  }

  // A bet taken to its accepted receipt "t-1".
  JixBaccaratBetIntent acceptedBet() {
    const auto intent = stepToBet();
    answerBet(receiptFor(intent, "t-1"));
    return intent;
  }

  [[nodiscard]] Delivery delivery() const { return journal.deliveryState(); }

  // Members are built in declaration order, so the clock exists before the scheduler, and the
  // scratch directory and calls exist before the journal. The adapter and journal also exist
  // before the coordinator, which is built from them.
  platform::FakeClock clock{1'800'000'000'000};
  platform::ManualScheduler scheduler{clock};
  test::ScratchDir dir;
  test::WriteFailingCalls calls;
  // The journal runs on WriteFailingCalls, so a script's failWrites or failRemovals fails exactly
  // the journal changes made while that flag is set.
  JixPendingActionJournal journal{dir.path().string(), calls};
  FakeBaccaratAdapter adapter;
  JixBaccaratAutoCoordinator coordinator{adapter, journal, "player.one", clock, scheduler};
  std::optional<bool> stepResult;
};

TEST(JixBaccaratAutoCoordinator, AcceptedBetSettlesAndEmptiesTheJournal) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBet();
  // The journal is dispatching while the bet is in the adapter's hands, before any receipt.
  EXPECT_EQ(h.delivery(), Delivery::dispatching);
  h.answerBet(receiptFor(intent, "t-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_TRUE(h.journal.hasRecordedReceipt(h.coordinator.journalRecord(intent), "t-1"));
  h.coordinator.settle(settlementFor(intent, "t-1", 200));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::waiting);
  EXPECT_EQ(h.delivery(), Delivery::empty);
  // A payout of 200 leaves the executor a net of 100.
  EXPECT_EQ(h.coordinator.executor().net(), 100);
}

TEST(JixBaccaratAutoCoordinator, JournalRecordIsStableAndScopedByTableRoundAndSide) {
  Harness h;
  const JixBaccaratBetIntent intent{"0123456789abcdef0123456789abcdef", "a", "c", "v", 12, "11", "player", 100, 7};
  const auto record = h.coordinator.journalRecord(intent);
  EXPECT_EQ(record.kind, "baccarat-bet");
  EXPECT_EQ(record.game, "T9-Baccarat");
  // The scope is table, round and side joined by colons, so table 12, round "11" and side "player"
  // give "12:11:player".
  EXPECT_EQ(record.scope, "12:11:player");
  EXPECT_EQ(record, h.coordinator.journalRecord(intent));
  EXPECT_TRUE(record.valid());
}

TEST(JixBaccaratAutoCoordinator, ASecondStepWhileOneWaitsIsRefusedAtOnce) {
  Harness h;
  h.armed();
  h.observe();
  std::optional<bool> second;
  h.coordinator.observe("banker", [&](bool accepted) { second = accepted; });
  // The second observe is answered false at once and asks for no snapshot: only the first step's
  // request is queued.
  EXPECT_EQ(second, false);
  EXPECT_EQ(h.adapter.snapshots.size(), 1U);
}

TEST(JixBaccaratAutoCoordinator, AnswersOnlyOnALaterTurnOfTheMainLoop) {
  Harness h;
  std::optional<bool> result;
  h.coordinator.arm(config(), true, [&](bool armed) { result = armed; });
  h.adapter.snapshots.answer(h.table("10"));
  EXPECT_FALSE(result.has_value());
  h.scheduler.runUntilIdle();
  EXPECT_EQ(result, true);
}

TEST(JixBaccaratAutoCoordinator, StopBetweenTheSnapshotsNeverSendsAndReleasesTheReservation) {
  Harness h;
  h.armed();
  h.observe();
  h.answerSnapshot(h.table("11"));
  // After the first snapshot the journal holds the reservation; stopping before the second
  // snapshot makes the coordinator send nothing and remove the reservation.
  EXPECT_EQ(h.delivery(), Delivery::reserved);
  h.coordinator.stop();
  h.answerSnapshot(h.table("11"));
  EXPECT_EQ(h.adapter.betCalls, 0);
  EXPECT_EQ(h.delivery(), Delivery::empty);
  EXPECT_EQ(h.coordinator.executor().detail(), "已停止");
}

TEST(JixBaccaratAutoCoordinator, StopDuringTheBetStillTakesTheReceiptAndSettlement) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBet();
  h.coordinator.stop();
  // Stopping while the bet is out cannot stop cleanly, because the bet may already be placed, so
  // the phase becomes needsReview until the receipt and settlement arrive.
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::needsReview);
  h.answerBet(receiptFor(intent, "t-1"));
  EXPECT_EQ(h.stepResult, true);
  h.coordinator.settle(settlementFor(intent, "t-1", 0));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::stopped);
  EXPECT_EQ(h.coordinator.executor().detail(), "已停止");
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixBaccaratAutoCoordinator, EarlySettlementOfTheSameTicketSettlesWithTheReceipt) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBet();
  // A settlement that arrives before the receipt, for the same ticket, is held and applied when
  // the receipt arrives.
  h.coordinator.settle(settlementFor(intent, "t-1", 200));
  h.answerBet(receiptFor(intent, "t-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::waiting);
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixBaccaratAutoCoordinator, EarlySettlementOfAnotherTicketIsADoubtNotSilence) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBet();
  // The early settlement names a different ticket, so the step still answers true but needs
  // review, and the journal keeps the dispatching record.
  h.coordinator.settle(settlementFor(intent, "t-other", 200));
  h.answerBet(receiptFor(intent, "t-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::needsReview);
  EXPECT_EQ(h.coordinator.executor().detail(), "結算結果待核對，不會重送");
  EXPECT_EQ(h.delivery(), Delivery::dispatching);
}

TEST(JixBaccaratAutoCoordinator, SettlementOfAnotherRoundIsIgnoredBeforeTheReceiptAndReviewedAfter) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBet();
  auto otherRound = settlementFor(intent, "t-1", 200);
  // Only the round differs. Before the receipt this settlement changes nothing, so the phase is
  // accepted afterwards; after the receipt it sends the step to review.
  otherRound.round = "12";
  h.coordinator.settle(otherRound);
  h.answerBet(receiptFor(intent, "t-1"));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::accepted);
  h.coordinator.settle(otherRound);
  EXPECT_EQ(h.coordinator.executor().detail(), "結算待核對");
  EXPECT_EQ(h.delivery(), Delivery::dispatching);
}

TEST(JixBaccaratAutoCoordinator, ReservedRecordAfterACrashCanBeClearedOnlyOnConfirmation) {
  Harness h;
  const JixBaccaratBetIntent intent{
      "0123456789abcdef0123456789abcdef", "acct-1", "conn-1", "5.2.0", 12, "11", "banker", 100, 5};
  // A reserved record left on disk blocks arming. Only a confirmed clear removes it, and arming
  // succeeds afterwards.
  ASSERT_TRUE(h.journal.reserve(h.coordinator.journalRecord(intent)).ok());
  std::optional<bool> result;
  h.coordinator.arm(config(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(h.coordinator.executor().detail(), "上一筆未送出，請確認後重新設定");
  EXPECT_FALSE(h.coordinator.clearUnsentAfterConfirmation(false));
  EXPECT_TRUE(h.coordinator.clearUnsentAfterConfirmation(true));
  EXPECT_EQ(h.coordinator.executor().detail(), "上一筆未送出，請重新設定");
  EXPECT_EQ(h.delivery(), Delivery::empty);
  h.armed();
}

TEST(JixBaccaratAutoCoordinator, CrashBetweenDispatchAndReceiptBlocksTheNextActionForGood) {
  test::ScratchDir dir;
  {
    Harness first;
    first.armed();
    first.stepToBet();
    // The copy is taken while the bet is still unanswered, so the new journal opens a dispatching
    // record.
    std::filesystem::copy(first.dir.path(), dir.path(), std::filesystem::copy_options::recursive);
    // The process dies here: the bet is in the adapter's hands and no answer ever comes.
  }
  platform::FakeClock clock{1'800'000'000'000};
  platform::ManualScheduler scheduler{clock};
  // This journal runs on the real system calls; the coordinator is new but the record came from
  // disk.
  JixPendingActionJournal journal{dir.path().string()};
  ASSERT_EQ(journal.deliveryState(), Delivery::dispatching);
  FakeBaccaratAdapter adapter;
  JixBaccaratAutoCoordinator restarted{adapter, journal, "player.one", clock, scheduler};
  std::optional<bool> result;
  restarted.arm(config(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(restarted.executor().phase(), Phase::needsReview);
  EXPECT_EQ(restarted.executor().detail(), "前一筆下注待核對，不會自動重送");
  // A dispatching record cannot be cleared even with confirmation, and observe then asks for no
  // snapshot and sends no bet.
  EXPECT_FALSE(restarted.clearUnsentAfterConfirmation(true));
  restarted.observe("banker", [&](bool accepted) { result = accepted; });
  EXPECT_EQ(adapter.snapshots.size(), 0U);
  EXPECT_EQ(adapter.betCalls, 0);
  EXPECT_EQ(journal.deliveryState(), Delivery::dispatching);
}

// One row per line of the coordinator's failure table.
struct FailureRow {
  const char* name;
  // Each script runs on a freshly armed Harness and leaves the phase, detail, journal state and
  // step answer checked below.
  void (*script)(Harness&);
  Phase phase;
  const char* detail;
  Delivery delivery;
  bool accepted;  // what the step answered
};

const FailureRow kFailureRows[] = {
    {"NoFirstSnapshot",
     [](Harness& h) {
       h.observe();
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"ReserveFails",
     [](Harness& h) {
       h.observe();
       // Failing the fsync while the first snapshot is answered makes the reservation fail, so
       // nothing is recorded, the step stops and the journal stays empty.
       h.calls.failWrites = true;
       h.answerSnapshot(h.table("11"));
       h.calls.failWrites = false;
     },
     Phase::stopped, "紀錄未完成，未送出", Delivery::empty, false},
    {"NoSecondSnapshot",
     [](Harness& h) {
       h.observe();
       h.answerSnapshot(h.table("11"));
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"LastCheckFails",
     [](Harness& h) {
       h.observe();
       h.answerSnapshot(h.table("11"));
       // The second snapshot shows round 12 rather than 11, so the last check fails before
       // dispatch and the reservation is released.
       h.answerSnapshot(h.table("12"));
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"ReleaseFailsWhileAbandoning",
     [](Harness& h) {
       h.observe();
       h.answerSnapshot(h.table("11"));
       // Abandoning needs an unlink to release the reservation; when that fails the record stays
       // reserved and the step goes to review instead of stopping.
       h.calls.failRemovals = true;
       h.answerSnapshot(std::nullopt);
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一筆下注待核對，不會自動重送", Delivery::reserved, false},
    {"MarkDispatchingFails",
     [](Harness& h) {
       h.observe();
       h.answerSnapshot(h.table("11"));
       // Marking dispatching fails, so no bet is sent, but the record stays reserved and needs
       // review.
       h.calls.failWrites = true;
       h.answerSnapshot(h.table("11"));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::reserved, false},
    {"NoReceipt",
     [](Harness& h) {
       h.stepToBet();
       h.answerBet(std::nullopt);
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::dispatching, false},
    {"ReceiptDoesNotMatch",
     [](Harness& h) {
       auto receipt = receiptFor(h.stepToBet(), "t-1");
       // A stake one higher than the intent's is enough for the receipt to be treated as not
       // matching.
       receipt.stake += 1;
       h.answerBet(receipt);
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::dispatching, false},
    {"RecordReceiptFails",
     [](Harness& h) {
       const auto intent = h.stepToBet();
       h.calls.failWrites = true;
       h.answerBet(receiptFor(intent, "t-1"));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::dispatching, false},
    {"TwoDifferentEarlySettlements",
     [](Harness& h) {
       const auto intent = h.stepToBet();
       // Two early settlements for the same ticket disagree on the payout, so the step answers
       // true but goes to review.
       h.coordinator.settle(settlementFor(intent, "t-1", 200));
       h.coordinator.settle(settlementFor(intent, "t-1", 0));
       h.answerBet(receiptFor(intent, "t-1"));
     },
     Phase::needsReview, "結算結果待核對，不會重送", Delivery::dispatching, true},
    {"SettlementInconsistent",
     [](Harness& h) {
       const auto intent = h.acceptedBet();
       // A payout of −1 is treated as inconsistent, and the dispatching record is kept for review.
       h.coordinator.settle(settlementFor(intent, "t-1", -1));
     },
     Phase::needsReview, "結算待核對", Delivery::dispatching, true},
    {"ResolveFailsAfterSettlement",
     [](Harness& h) {
       const auto intent = h.acceptedBet();
       // The removal that would empty the journal after settlement fails, so the dispatching
       // record stays.
       h.calls.failRemovals = true;
       h.coordinator.settle(settlementFor(intent, "t-1", 200));
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一筆下注待核對，不會自動重送", Delivery::dispatching, true},
    {"JournalNotEmptyAtObserve",
     [](Harness& h) {
       auto other = test::goldenSethSpin();
       // A record of another kind already in the journal makes observe refuse before asking for
       // any snapshot.
       ASSERT_TRUE(h.journal.reserve(other).ok());
       h.observe();
       EXPECT_EQ(h.adapter.snapshots.size(), 0U);
     },
     Phase::needsReview, "前一筆下注待核對，不會自動重送", Delivery::reserved, false},
};

TEST(JixBaccaratAutoCoordinator, FailureTable) {
  for (const auto& row : kFailureRows) {
    Harness h;
    h.armed();
    row.script(h);
    EXPECT_EQ(h.coordinator.executor().phase(), row.phase) << row.name;
    EXPECT_EQ(h.coordinator.executor().detail(), row.detail) << row.name;
    EXPECT_EQ(h.delivery(), row.delivery) << row.name;
    // A step that never answered counts as false.
    EXPECT_EQ(h.stepResult.value_or(false), row.accepted) << row.name;
  }
}

TEST(JixBaccaratAutoCoordinator, ARecordOfAnotherKindBlocksArming) {
  Harness h;
  // A reserved record of another kind blocks arming with the same review detail that a leftover
  // bet gives.
  ASSERT_TRUE(h.journal.reserve(test::goldenSethSpin()).ok());
  std::optional<bool> result;
  h.coordinator.arm(config(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(h.coordinator.executor().detail(), "前一筆下注待核對，不會自動重送");
}

}  // namespace
}  // namespace jix::automation
