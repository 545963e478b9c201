/*
 * Runs the slot auto coordinator through whole spins against a scripted adapter whose snapshot,
 * stake and spin requests wait until the test answers them, a manual scheduler, and a journal
 * whose writes and removals can be made to fail. A step asks for a snapshot, prepares the stake,
 * reserves the spin in the journal after a second snapshot, and marks it dispatching and sends it
 * after a third; the receipt books the step and a complete settlement clears the journal. The
 * tests check the executor's phase, its detail text and the journal's delivery state after stops,
 * crashes, late or early answers and each failing write.
 */
#include "automation/jix_slot_auto_coordinator.hpp"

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

using Phase = JixSlotAutoExecutor::Phase;
using Delivery = JixPendingActionJournal::DeliveryState;
using Plan = JixSlotAutoConfig::Plan;

struct NoRequest {};
struct StakeRequest {
  std::int64_t stake = 0;
  std::string readyID;
};

// Each request is queued with its callback and stays open until the test answers it, so the test
// sets the order in which answers come back.
class FakeSlotAdapter final : public JixSlotAutomaticAdapter {
 public:
  test::PendingAnswers<NoRequest, std::optional<JixSlotAutoSnapshot>> snapshots;
  test::PendingAnswers<StakeRequest, bool> prepares;
  test::PendingAnswers<JixSlotSpinIntent, std::optional<JixSlotSpinReceipt>> spins;
  // Counted when the spin is requested, not when it is answered, so it shows whether a spin was
  // ever sent.
  int spinCalls = 0;

  void snapshot(SnapshotDone done) override { snapshots.push({}, std::move(done)); }
  void prepareStake(std::int64_t stake, const std::string& readyID, PrepareDone done) override {
    prepares.push({stake, readyID}, std::move(done));
  }
  void spin(const JixSlotSpinIntent& intent, SpinDone done) override {
    ++spinCalls;
    spins.push(intent, std::move(done));
  }
};

// A flat tail of 100-cent spins on a golden-seth machine, whose ready ids are 24 hexadecimal digits.
JixSlotAutoConfig flatTail() {
  return {"acct",         "conn", "golden-seth", "3.0",        "88",        std::nullopt,
          Plan::flatTail, {100},  std::nullopt,  std::nullopt, std::nullopt};
}

// Pads the spin number on the left with 'a' to 24 characters: ready(1) is 23 'a' then "1", and
// ready(12) is 22 'a' then "12".
std::string ready(int spin) {
  std::string id = std::to_string(spin);
  return std::string(24 - id.size(), 'a') + id;
}

// A receipt that echoes every field of the intent, so receipts differ only by their transaction.
JixSlotSpinReceipt receiptFor(const JixSlotSpinIntent& intent, std::string transaction) {
  return {intent.id,      intent.account, intent.connection,      intent.game, intent.version, intent.room, intent.mode,
          intent.readyID, intent.stake,   std::move(transaction), true};
}

// A settlement carrying the intent's identity with the given transaction, payout and next ready
// id; tests change the payout or transaction, or clear cycleComplete, to make it disagree.
JixSlotSpinSettlement settlementFor(const JixSlotSpinIntent& intent, std::string transaction, std::int64_t payout,
                                    std::optional<std::string> next) {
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
          false,
          true,
          std::move(next)};
}

// Members are built in declaration order, so the clock, scheduler, journal and adapter exist
// before the coordinator that takes references to them.
struct Harness {
  // A snapshot for the armed game observed at the clock's current time; tests copy it and change
  // one field, such as balance or observedAt, to make one check fail.
  JixSlotAutoSnapshot game(const std::string& readyID) const {
    return {"acct", "conn", "golden-seth", "3.0", "88", std::nullopt, readyID, clock.nowMs(), true,
            true,   true,   true,          true,  true, true,         100,     10'000,        {100, 200}};
  }

  // Arming consumes one snapshot answer; the ASSERT only returns from this helper, so the calling
  // test goes on after a failed arm.
  void armed(const std::string& readyID = ready(1)) {
    std::optional<bool> result;
    coordinator.arm(flatTail(), true, [&](bool armed) { result = armed; });
    answerSnapshot(game(readyID));
    ASSERT_EQ(result, true);
  }

  void step() {
    // The step's answer lands in stepResult, which stays empty if the coordinator never calls
    // back.
    coordinator.step([this](bool booked) { stepResult = booked; });
  }

  void answerSnapshot(std::optional<JixSlotAutoSnapshot> snapshot) {
    // Running the scheduler until idle after each answer lets the coordinator finish its reaction,
    // up to its next request to the adapter, before the helper returns.
    adapter.snapshots.answer(std::move(snapshot));
    scheduler.runUntilIdle();
  }
  void answerPrepare(bool ready) {
    adapter.prepares.answer(ready);
    scheduler.runUntilIdle();
  }
  void answerSpin(std::optional<JixSlotSpinReceipt> receipt) {
    adapter.spins.answer(std::move(receipt));
    scheduler.runUntilIdle();
  }

  // A step on `readyID` up to the reservation waiting for its third snapshot.
  void stepToReserved(const std::string& readyID = ready(1)) {
    // Answers in order: first snapshot, stake prepared, second snapshot; the reservation is
    // written on the second.
    step();
    answerSnapshot(game(readyID));
    answerPrepare(true);
    answerSnapshot(game(readyID));
  }

  JixSlotSpinIntent stepToSpin(const std::string& readyID = ready(1)) {
    stepToReserved(readyID);
    // The third snapshot lets the coordinator mark the spin dispatching and send it; if not
    // exactly one spin is pending, the expectation fails and an empty intent is returned.
    answerSnapshot(game(readyID));
    EXPECT_EQ(adapter.spins.size(), 1U);
    return adapter.spins.size() == 1 ? adapter.spins.front() : JixSlotSpinIntent{};
  }

  JixSlotSpinIntent acceptedSpin() {
    // Answering with receipt tx-1 books the step.
    const auto intent = stepToSpin();
    answerSpin(receiptFor(intent, "tx-1"));
    return intent;
  }

  [[nodiscard]] Delivery delivery() const { return journal.deliveryState(); }

  // The clock starts at a fixed time, so snapshot ages change only when a test changes them.
  platform::FakeClock clock{1'800'000'000'000};
  platform::ManualScheduler scheduler{clock};
  test::ScratchDir dir;
  // While failWrites or failRemovals is set, the journal's writes or removals fail.
  test::WriteFailingCalls calls;
  JixPendingActionJournal journal{dir.path().string(), calls};
  FakeSlotAdapter adapter;
  JixSlotAutoCoordinator coordinator{adapter, journal, "player.one", clock, scheduler};
  std::optional<bool> stepResult;
};

TEST(JixSlotAutoCoordinator, OneSpinIsJournalledSentBookedAndSettled) {
  Harness h;
  h.armed();
  const auto intent = h.stepToSpin();
  EXPECT_EQ(h.delivery(), Delivery::dispatching);
  // The journal record uses the spin's ready id as its scope.
  EXPECT_EQ(h.coordinator.journalRecord(intent).scope, ready(1));
  h.answerSpin(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.stepResult, true);
  h.coordinator.settle(settlementFor(intent, "tx-1", 50, ready(2)));
  // Net is payout less stake: 50 - 100 = -50.
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::waiting);
  EXPECT_EQ(h.coordinator.executor().net(), -50);
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixSlotAutoCoordinator, ARunEndedByTheExecutorKeepsItsReason) {
  Harness h;
  h.armed();
  h.step();
  h.answerSnapshot(h.game(ready(1)));
  h.answerPrepare(true);
  auto poorer = h.game(ready(1));
  poorer.balance = 99;
  // A balance of 99 in the second snapshot cannot cover the stake of 100, so the run stops before
  // the reservation and the journal stays empty.
  h.answerSnapshot(poorer);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::stopped);
  EXPECT_EQ(h.coordinator.executor().detail(), "遊戲狀態或注額待核對");
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixSlotAutoCoordinator, StepWaitingForAStageConfirmationCallsNothing) {
  Harness h;
  // Without arm the step is refused at once and no snapshot is asked for.
  h.step();
  EXPECT_EQ(h.stepResult, false);
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
}

TEST(JixSlotAutoCoordinator, StopWhileTheStakeIsPreparedWritesNothing) {
  Harness h;
  h.armed();
  h.step();
  h.answerSnapshot(h.game(ready(1)));
  // Stop lands while the stake request is still open; its late answer must lead to no further
  // snapshot and no reservation.
  h.coordinator.stop();
  h.answerPrepare(true);
  EXPECT_EQ(h.stepResult, false);
  EXPECT_EQ(h.coordinator.executor().detail(), "已停止");
  EXPECT_EQ(h.delivery(), Delivery::empty);
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
}

TEST(JixSlotAutoCoordinator, StopWhileSpinningStillBooksTheReceiptAndSettlement) {
  Harness h;
  h.armed();
  const auto intent = h.stepToSpin();
  // Stop lands after the spin was sent: the receipt is still booked and the settlement still
  // applied, and only then does the run stop.
  h.coordinator.stop();
  h.answerSpin(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::accepted);
  h.coordinator.settle(settlementFor(intent, "tx-1", 0, ready(2)));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::stopped);
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixSlotAutoCoordinator, LateReceiptIsBookedOnceAndASecondIsAConflict) {
  Harness h;
  h.armed();
  const auto intent = h.stepToSpin();
  // No receipt leaves the spin in review; a late receipt may book it once, and the same receipt
  // again is a conflict, not ignored.
  h.answerSpin(std::nullopt);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::needsReview);
  EXPECT_TRUE(h.coordinator.acceptLateReceipt(receiptFor(intent, "tx-1")));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::accepted);
  EXPECT_FALSE(h.coordinator.acceptLateReceipt(receiptFor(intent, "tx-1")));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::needsReview);
  EXPECT_EQ(h.coordinator.executor().detail(), "結算結果有衝突，暫停核對");
}

TEST(JixSlotAutoCoordinator, EarlySettlementIsAppliedWithTheMatchingReceipt) {
  Harness h;
  h.armed();
  const auto intent = h.stepToSpin();
  // Settlements that arrive before the receipt are held: an incomplete one and two identical
  // complete ones are tolerated and applied once the matching receipt tx-1 comes.
  auto partial = settlementFor(intent, "tx-1", 300, ready(2));
  partial.cycleComplete = false;
  h.coordinator.settle(partial);
  h.coordinator.settle(settlementFor(intent, "tx-1", 300, ready(2)));
  h.coordinator.settle(settlementFor(intent, "tx-1", 300, ready(2)));
  h.answerSpin(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::waiting);
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixSlotAutoCoordinator, AGoldenSethReadyIdDispatchedInAnEarlierRunIsNeverSpunAgain) {
  Harness h;
  h.armed();
  const auto intent = h.acceptedSpin();
  // After settling and stopping, the same coordinator and journal are armed again on the ready id
  // already spun; the spin count stays at 1 and the run stops with an empty journal.
  h.coordinator.settle(settlementFor(intent, "tx-1", 0, ready(2)));
  h.coordinator.stop();
  h.armed(ready(1));
  h.stepToReserved(ready(1));
  h.answerSnapshot(h.game(ready(1)));
  EXPECT_EQ(h.adapter.spinCalls, 1);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::stopped);
  EXPECT_EQ(h.coordinator.executor().detail(), "這個局次已有紀錄，本次未下注");
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

TEST(JixSlotAutoCoordinator, ReservedSpinAfterACrashIsClearedOnlyOnConfirmation) {
  Harness h;
  // A spin reserved but never marked dispatching, written straight to the journal as a crash right
  // after the reservation would leave it.
  const JixSlotSpinIntent intent{"0123456789abcdef0123456789abcdef",
                                 "acct",
                                 "conn",
                                 "golden-seth",
                                 "3.0",
                                 "88",
                                 std::nullopt,
                                 ready(1),
                                 100,
                                 5,
                                 10'000};
  ASSERT_TRUE(h.journal.reserve(h.coordinator.journalRecord(intent)).ok());
  std::optional<bool> result;
  h.coordinator.arm(flatTail(), true, [&](bool armed) { result = armed; });
  // Arming refuses while the reservation is there; confirming it as unsent clears the journal and
  // changes the detail text, and a later arm succeeds.
  EXPECT_EQ(result, false);
  EXPECT_EQ(h.coordinator.executor().detail(), "上一局未送出，請確認後重新設定");
  EXPECT_TRUE(h.coordinator.clearUnsentAfterConfirmation(true));
  EXPECT_EQ(h.coordinator.executor().detail(), "上一局未送出，請重新設定");
  EXPECT_EQ(h.delivery(), Delivery::empty);
  h.armed();
}

TEST(JixSlotAutoCoordinator, CrashBetweenDispatchAndReceiptBlocksTheNextSpinForGood) {
  test::ScratchDir dir;
  {
    // The first harness is taken to the sent spin and its journal directory copied while it is
    // alive, so the copy holds the dispatching entry.
    Harness first;
    first.armed();
    first.stepToSpin();
    std::filesystem::copy(first.dir.path(), dir.path(), std::filesystem::copy_options::recursive);
  }
  Harness restarted;
  // A new journal with the default calls and a new coordinator open the copied directory, sharing
  // the restarted harness's adapter, clock and scheduler.
  JixPendingActionJournal journal{dir.path().string()};
  JixSlotAutoCoordinator coordinator{restarted.adapter, journal, "player.one", restarted.clock, restarted.scheduler};
  std::optional<bool> result;
  coordinator.arm(flatTail(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(coordinator.executor().detail(), "前一局待核對，不會自動重送");
  // A dispatching spin cannot be confirmed as unsent, and the next step asks the adapter for
  // nothing, so the entry stays dispatching.
  EXPECT_FALSE(coordinator.clearUnsentAfterConfirmation(true));
  coordinator.step([&](bool booked) { result = booked; });
  EXPECT_EQ(restarted.adapter.snapshots.size(), 0U);
  EXPECT_EQ(restarted.adapter.spinCalls, 0);
  EXPECT_EQ(journal.deliveryState(), Delivery::dispatching);
}

// One scripted failure: the script runs after arming, and the row gives the phase, detail,
// delivery state and booked flag expected afterwards.
struct FailureRow {
  const char* name;
  void (*script)(Harness&);
  Phase phase;
  const char* detail;
  Delivery delivery;
  bool booked;
};

const FailureRow kFailureRows[] = {
    {"JournalNotEmptyAtStep",
     [](Harness& h) {
       // A reservation already in the journal at step time sends the run to review and leaves that
       // entry in place.
       ASSERT_TRUE(h.journal.reserve(test::baccaratBet()).ok());
       h.step();
     },
     Phase::needsReview, "前一局待核對，不會自動重送", Delivery::reserved, false},
    {"FirstSnapshotMissing",
     [](Harness& h) {
       h.step();
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"FirstSnapshotThreeSecondsOld",
     [](Harness& h) {
       h.step();
       auto stale = h.game(ready(1));
       // A first snapshot three seconds old is too stale to act on.
       stale.observedAt -= 3'000;
       h.answerSnapshot(stale);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"SecondSnapshotMissing",
     [](Harness& h) {
       h.step();
       h.answerSnapshot(h.game(ready(1)));
       h.answerPrepare(true);
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"SecondSnapshotOfAnotherReadyId",
     [](Harness& h) {
       h.step();
       h.answerSnapshot(h.game(ready(1)));
       h.answerPrepare(true);
       // A second snapshot with another ready id means the round moved on, so the run stops before
       // reserving.
       h.answerSnapshot(h.game(ready(2)));
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"StakeCannotBePrepared",
     [](Harness& h) {
       h.step();
       h.answerSnapshot(h.game(ready(1)));
       h.answerPrepare(false);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"ReserveFails",
     [](Harness& h) {
       h.step();
       h.answerSnapshot(h.game(ready(1)));
       h.answerPrepare(true);
       // Writes fail only while the second snapshot is answered, which is when the reservation is
       // written, so nothing is reserved.
       h.calls.failWrites = true;
       h.answerSnapshot(h.game(ready(1)));
       h.calls.failWrites = false;
     },
     Phase::stopped, "紀錄失敗，未送出", Delivery::empty, false},
    {"StateChangedBeforeSending",
     [](Harness& h) {
       h.stepToReserved();
       auto changed = h.game(ready(1));
       // A changed balance in the third snapshot stops the run and removes the reservation,
       // leaving the journal empty.
       changed.balance = 9'000;
       h.answerSnapshot(changed);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"RemovalFailsAfterAChange",
     [](Harness& h) {
       h.stepToReserved();
       // When the third snapshot is missing and the reservation cannot be removed, the entry stays
       // reserved and the run goes to review instead of stopping.
       h.calls.failRemovals = true;
       h.answerSnapshot(std::nullopt);
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一局待核對，不會自動重送", Delivery::reserved, false},
    {"MarkDispatchingFails",
     [](Harness& h) {
       h.stepToReserved();
       // Writes fail during the third snapshot, when the reservation is marked dispatching; the
       // entry stays reserved and the run goes to review.
       h.calls.failWrites = true;
       h.answerSnapshot(h.game(ready(1)));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::reserved, false},
    {"NoReceipt",
     [](Harness& h) {
       h.stepToSpin();
       h.answerSpin(std::nullopt);
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::dispatching, false},
    {"ReceiptCannotBeRecorded",
     [](Harness& h) {
       const auto intent = h.stepToSpin();
       // The receipt arrives but cannot be written, so the step is not booked and the entry stays
       // dispatching.
       h.calls.failWrites = true;
       h.answerSpin(receiptFor(intent, "tx-1"));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "下注結果待核對，不會重送", Delivery::dispatching, false},
    {"TwoDifferentEarlySettlements",
     [](Harness& h) {
       const auto intent = h.stepToSpin();
       h.coordinator.settle(settlementFor(intent, "tx-1", 0, ready(2)));
       // Two early settlements for one transaction with payouts 0 and 100 disagree, which is a
       // conflict once the receipt arrives.
       h.coordinator.settle(settlementFor(intent, "tx-1", 100, ready(2)));
       h.answerSpin(receiptFor(intent, "tx-1"));
     },
     Phase::needsReview, "結算結果有衝突，暫停核對", Delivery::dispatching, false},
    {"EarlySettlementOfAnotherTransaction",
     [](Harness& h) {
       const auto intent = h.stepToSpin();
       h.coordinator.settle(settlementFor(intent, "tx-other", 0, ready(2)));
       h.answerSpin(receiptFor(intent, "tx-1"));
     },
     Phase::needsReview, "結算結果有衝突，暫停核對", Delivery::dispatching, false},
    {"SettlementRefused",
     [](Harness& h) {
       const auto intent = h.acceptedSpin();
       // A payout of -1 is refused; the receipt was booked first, so booked is true while the
       // settlement waits for review.
       h.coordinator.settle(settlementFor(intent, "tx-1", -1, ready(2)));
     },
     Phase::needsReview, "本輪結算待核對", Delivery::dispatching, true},
    {"ResolveFailsAfterSettlement",
     [](Harness& h) {
       const auto intent = h.acceptedSpin();
       // Removals fail during settlement, so the journal keeps the dispatching entry and the run
       // is held for review.
       h.calls.failRemovals = true;
       h.coordinator.settle(settlementFor(intent, "tx-1", 0, ready(2)));
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一局待核對，不會自動重送", Delivery::dispatching, true},
};

TEST(JixSlotAutoCoordinator, FailureTable) {
  // Every row gets a fresh armed harness; value_or(false) counts a step whose callback never fired
  // as not booked.
  for (const auto& row : kFailureRows) {
    Harness h;
    h.armed();
    row.script(h);
    EXPECT_EQ(h.coordinator.executor().phase(), row.phase) << row.name;
    EXPECT_EQ(h.coordinator.executor().detail(), row.detail) << row.name;
    EXPECT_EQ(h.delivery(), row.delivery) << row.name;
    EXPECT_EQ(h.stepResult.value_or(false), row.booked) << row.name;
  }
}

}  // namespace
}  // namespace jix::automation
