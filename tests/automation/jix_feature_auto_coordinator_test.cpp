/*
 * Drives the feature auto coordinator end to end through a fake adapter. The adapter's snapshot,
 * prepare and buy calls wait until a test answers them, and the manual scheduler runs after each
 * answer so follow-up steps happen. A purchase takes a first snapshot, a prepare call, a second
 * snapshot that reserves a journal record, and a third snapshot that marks it dispatching. Then
 * come the buy and its receipt, and a settlement clears the journal. Tests check the executor
 * phase, its detail text, the journal's delivery state and whether the observe callback reported
 * acceptance, and the failure table breaks that path at each step.
 */
#include "automation/jix_feature_auto_coordinator.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "automation/automation_coordinator_support.hpp"
#include "automation/journal_test_support.hpp"
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "symbols/symbol_fixtures.hpp"

namespace jix::automation {
namespace {

using Phase = JixFeatureAutoExecutor::Phase;
using Delivery = JixPendingActionJournal::DeliveryState;

// Snapshot requests carry no arguments, so this empty type fills the request slot of their answer
// queue.
struct NoRequest {};
struct PrepareRequest {
  std::string feature;
  std::string boardID;
};

// Each call is queued with its callback and stays unanswered until a test answers it. buyCalls
// counts every buy ever requested, answered or not.
class FakeFeatureAdapter final : public JixFeatureAutomaticAdapter {
 public:
  test::PendingAnswers<NoRequest, std::optional<JixFeatureAutoSnapshot>> snapshots;
  test::PendingAnswers<PrepareRequest, bool> prepares;
  test::PendingAnswers<JixFeaturePurchaseIntent, std::optional<JixFeaturePurchaseReceipt>> buys;
  int buyCalls = 0;

  void snapshot(SnapshotDone done) override { snapshots.push({}, std::move(done)); }
  void prepareFeature(const std::string& feature, const std::string& boardID, PrepareDone done) override {
    prepares.push({feature, boardID}, std::move(done));
  }
  void buy(const JixFeaturePurchaseIntent& intent, BuyDone done) override {
    ++buyCalls;
    buys.push(intent, std::move(done));
  }
};

JixFeatureAutoConfig config() {
  return {"acct", "conn", "golden-seth", "v1", "123", std::nullopt, "buy-free", 5'000, std::nullopt};
}

// The receipt matches the intent field for field and is authoritative, so a test spoils it by
// changing one field.
JixFeaturePurchaseReceipt receiptFor(const JixFeaturePurchaseIntent& intent, std::string transaction) {
  return {intent.id,      intent.account, intent.connection,      intent.game,
          intent.room,    intent.mode,    intent.boardID,         intent.quoteID,
          intent.feature, intent.price,   std::move(transaction), true};
}

// The settlement has both trailing flags true, and the early-settlement test clears
// freeGameComplete to make a partial one.
JixFeatureSettlement settlementFor(const JixFeaturePurchaseIntent& intent, std::string transaction,
                                   std::int64_t payout) {
  return {std::move(transaction), intent.game, intent.room, intent.mode, intent.feature,
          intent.price,           payout,      true,        true};
}

struct Harness {
  // Every snapshot is stamped with the fake clock's current time, so it is fresh unless a test
  // backdates it. All its flags start true.
  JixFeatureAutoSnapshot game(const std::string& boardID) const {
    return {"acct", "conn", "golden-seth", "v1", "123", std::nullopt, boardID, "q-1", "buy-free", clock.nowMs(),
            true,   true,   true,          true, true,  true,         true,    5'000, 100'000};
  }

  // A new base-game board of room 123 with three eyes, settled a second ago.
  symbols::JixSymbolBoard board(const std::string& id) const {
    auto settled = symbols::test::board({4, 4, 4}, id, clock.nowMs() - 1'000);
    settled.freeGame = false;
    settled.room = "123";
    return settled;
  }

  // The snapshot answered at arming shows board b-0, which the coordinator then treats as already
  // seen.
  void armed() {
    std::optional<bool> result;
    coordinator.arm(config(), true, [&](bool armed) { result = armed; });
    answerSnapshot(game("b-0"));
    ASSERT_EQ(result, true);
  }

  void observe(const std::string& boardID) {
    // The rule is passed as a getter over current, so the coordinator can read it again at later
    // steps and stop if it was changed or removed.
    coordinator.observe(
        board(boardID), rule, profile, [this] { return current; }, [this](bool accepted) { stepResult = accepted; });
  }

  void answerSnapshot(std::optional<JixFeatureAutoSnapshot> snapshot) {
    adapter.snapshots.answer(std::move(snapshot));
    scheduler.runUntilIdle();
  }
  void answerPrepare(bool ready) {
    adapter.prepares.answer(ready);
    scheduler.runUntilIdle();
  }
  void answerBuy(std::optional<JixFeaturePurchaseReceipt> receipt) {
    adapter.buys.answer(std::move(receipt));
    scheduler.runUntilIdle();
  }

  // A step on board b-1 up to the reservation waiting for its third snapshot.
  void stepToReserved() {
    observe("b-1");
    answerSnapshot(game("b-1"));
    answerPrepare(true);
    answerSnapshot(game("b-1"));
  }

  // A step on board b-1 up to the purchase waiting in the adapter.
  JixFeaturePurchaseIntent stepToBuy() {
    stepToReserved();
    answerSnapshot(game("b-1"));
    EXPECT_EQ(adapter.buys.size(), 1U);
    // When no buy was queued this returns an empty intent; the EXPECT above has already failed the
    // test.
    return adapter.buys.size() == 1 ? adapter.buys.front() : JixFeaturePurchaseIntent{};
  }

  JixFeaturePurchaseIntent acceptedPurchase() {
    const auto intent = stepToBuy();
    answerBuy(receiptFor(intent, "tx-1"));
    return intent;
  }

  [[nodiscard]] Delivery delivery() const { return journal.deliveryState(); }

  // Members are initialized in declaration order. The clock must come before the scheduler, the
  // scratch dir and calls before the journal, and the adapter and journal before the coordinator
  // that holds them.
  platform::FakeClock clock{1'800'000'000'000};
  platform::ManualScheduler scheduler{clock};
  test::ScratchDir dir;
  // The failure rows switch on failWrites or failRemovals to make journal writes or removals fail
  // around a single answer.
  test::WriteFailingCalls calls;
  JixPendingActionJournal journal{dir.path().string(), calls};
  FakeFeatureAdapter adapter;
  JixFeatureAutoCoordinator coordinator{adapter, journal, "player.one", clock, scheduler};
  symbols::JixSymbolProfile profile = symbols::test::atgProfile("golden-seth");
  symbols::JixFeatureRuleContext rule{"golden-seth", platform::Uuid::random(), symbols::test::rule({{"eye", 3}})};
  // current starts equal to rule and is what the coordinator's getter returns, so rows can change
  // its revision or clear it partway through a step.
  std::optional<symbols::JixFeatureRuleContext> current = rule;
  std::optional<bool> stepResult;
};

// After the purchase settles, the journal is empty and the executor is watching again. b-1 was
// already tried, so observing it again is refused without asking for a snapshot.
TEST(JixFeatureAutoCoordinator, MatchingBoardIsBoughtOnceAndSettlesTheJournal) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBuy();
  EXPECT_EQ(h.adapter.prepares.size(), 0U);
  EXPECT_EQ(intent.boardID, "b-1");
  h.answerBuy(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.stepResult, true);
  h.coordinator.settle(settlementFor(intent, "tx-1", 12'000));
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::watching);
  EXPECT_EQ(h.delivery(), Delivery::empty);
  h.stepResult.reset();
  h.observe("b-1");
  EXPECT_EQ(h.stepResult, false);
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
}

// b-0 was on screen at arming, so observing it is refused with no snapshot requested.
TEST(JixFeatureAutoCoordinator, TheBoardOnScreenAtArmingIsIgnored) {
  Harness h;
  h.armed();
  h.observe("b-0");
  EXPECT_EQ(h.stepResult, false);
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::watching);
}

// This board passed its first look and then failed on a different selected feature. It goes back
// to watching, and is never looked at again.
TEST(JixFeatureAutoCoordinator, ABoardThatPassedItsFirstLookIsNeverTriedAgain) {
  Harness h;
  h.armed();
  h.observe("b-1");
  h.answerSnapshot(h.game("b-1"));
  h.answerPrepare(true);
  auto wrongFeature = h.game("b-1");
  wrongFeature.selectedFeature = "other";
  h.answerSnapshot(wrongFeature);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::watching);
  h.observe("b-1");
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
}

// A settlement naming another transaction arrives before the receipt. The purchase is still
// accepted, but then goes to review and the journal stays dispatching.
TEST(JixFeatureAutoCoordinator, EarlySettlementOfAnotherTransactionIsADoubtNotSilence) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBuy();
  h.coordinator.settle(settlementFor(intent, "tx-other", 100));
  h.answerBuy(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::needsReview);
  EXPECT_EQ(h.coordinator.executor().detail(), "免費局結算待核對，不會重送");
  EXPECT_EQ(h.delivery(), Delivery::dispatching);
}

// The partial settlement alone is not enough. The complete one for tx-1 is held until the receipt
// arrives, and then clears the journal.
TEST(JixFeatureAutoCoordinator, EarlySettlementOfTheSameTransactionSettlesWithTheReceipt) {
  Harness h;
  h.armed();
  const auto intent = h.stepToBuy();
  auto partial = settlementFor(intent, "tx-1", 100);
  partial.freeGameComplete = false;
  h.coordinator.settle(partial);
  h.coordinator.settle(settlementFor(intent, "tx-1", 100));
  h.answerBuy(receiptFor(intent, "tx-1"));
  EXPECT_EQ(h.stepResult, true);
  EXPECT_EQ(h.coordinator.executor().phase(), Phase::watching);
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

// A reserved record left over blocks arming. Confirming it unsent clears the journal and changes
// the detail to ask for a new setup, after which arming works.
TEST(JixFeatureAutoCoordinator, UnsentRecordIsClearedOnConfirmationAndTheConfigurationGoes) {
  Harness h;
  const JixFeaturePurchaseIntent intent{"0123456789abcdef0123456789abcdef",
                                        "acct",
                                        "conn",
                                        "golden-seth",
                                        "v1",
                                        "123",
                                        std::nullopt,
                                        "b-1",
                                        "q-1",
                                        "buy-free",
                                        5'000,
                                        5};
  // The record is only reserved, never marked dispatching, so it can still be cleared as unsent.
  ASSERT_TRUE(h.journal.reserve(h.coordinator.journalRecord(intent)).ok());
  std::optional<bool> result;
  h.coordinator.arm(config(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(h.coordinator.executor().detail(), "上一筆未送出，請確認後重新設定");
  EXPECT_TRUE(h.coordinator.clearUnsentAfterConfirmation(true));
  EXPECT_EQ(h.coordinator.executor().detail(), "上一筆未送出，請重新設定");
  EXPECT_EQ(h.delivery(), Delivery::empty);
  h.armed();
}

// The first harness ends with its purchase dispatched and unanswered, and copying its journal
// directory stands for a restart. The restarted coordinator refuses to arm and will not clear the
// dispatching record as unsent. It makes no snapshot or buy call.
TEST(JixFeatureAutoCoordinator, CrashBetweenDispatchAndReceiptBlocksTheNextPurchaseForGood) {
  test::ScratchDir dir;
  {
    Harness first;
    first.armed();
    first.stepToBuy();
    std::filesystem::copy(first.dir.path(), dir.path(), std::filesystem::copy_options::recursive);
  }
  Harness restarted;
  // This journal is built without the failing-call hooks and reads the copied record.
  JixPendingActionJournal journal{dir.path().string()};
  JixFeatureAutoCoordinator coordinator{restarted.adapter, journal, "player.one", restarted.clock, restarted.scheduler};
  std::optional<bool> result;
  coordinator.arm(config(), true, [&](bool armed) { result = armed; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(coordinator.executor().detail(), "前一筆購買待核對，不會自動重送");
  EXPECT_FALSE(coordinator.clearUnsentAfterConfirmation(true));
  EXPECT_EQ(restarted.adapter.snapshots.size(), 0U);
  EXPECT_EQ(restarted.adapter.buyCalls, 0);
  EXPECT_EQ(journal.deliveryState(), Delivery::dispatching);
}

// The attempt limit is set to 3 through the constructor. Three boards each fail on a different
// feature and return to watching. The fourth new board stops the run before any snapshot is
// requested.
TEST(JixFeatureAutoCoordinator, StopsOnceItsLimitOfTriedBoardsIsReached) {
  EXPECT_EQ(JixFeatureAutoCoordinator::kMaxAttemptedBoards, 100'000U);
  Harness h;
  JixFeatureAutoCoordinator coordinator{h.adapter, h.journal, "player.one", h.clock, h.scheduler, 3};
  std::optional<bool> armed;
  coordinator.arm(config(), true, [&](bool result) { armed = result; });
  h.answerSnapshot(h.game("b-0"));
  ASSERT_EQ(armed, true);
  // The board id is filled in for each attempt, so only the feature differs from what the
  // coordinator expects.
  auto otherFeature = h.game("");
  otherFeature.selectedFeature = "other";
  auto observe = [&](const std::string& id) {
    coordinator.observe(
        h.board(id), h.rule, h.profile, [&h] { return h.current; }, [](bool) {});
  };
  for (int tried = 1; tried <= 3; ++tried) {
    const std::string id = "b-" + std::to_string(tried);
    observe(id);
    h.answerSnapshot(h.game(id));
    h.answerPrepare(true);
    otherFeature.boardID = id;
    h.answerSnapshot(otherFeature);
    ASSERT_EQ(coordinator.executor().phase(), Phase::watching) << tried;
  }
  observe("b-4");
  EXPECT_EQ(h.adapter.snapshots.size(), 0U);
  EXPECT_EQ(coordinator.executor().phase(), Phase::stopped);
  EXPECT_EQ(coordinator.executor().detail(), "已停止");
  EXPECT_EQ(h.delivery(), Delivery::empty);
}

// One scripted failure, with the phase, detail, delivery state and acceptance it must end with.
struct FailureRow {
  const char* name;
  void (*script)(Harness&);
  Phase phase;
  const char* detail;
  Delivery delivery;
  bool accepted;
};

// Rows follow the purchase path in order. A failure before reservation stops with an empty
// journal. A failure after reservation releases the record and stops, or leaves it for review when
// the journal cannot be updated. A failure after dispatch leaves the record dispatching.
const FailureRow kFailureRows[] = {
    {"JournalNotEmptyAtObserve",
     [](Harness& h) {
       // A record already in the journal stops the step at once and is left untouched.
       ASSERT_TRUE(h.journal.reserve(test::goldenSethSpin()).ok());
       h.observe("b-1");
     },
     Phase::needsReview, "前一筆購買待核對，不會自動重送", Delivery::reserved, false},
    {"RuleOfAnotherGame",
     [](Harness& h) {
       h.rule.game = "PowerOfThor";
       h.current = h.rule;
       h.observe("b-1");
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"RuleSavedAgainDuringTheFirstLook",
     [](Harness& h) {
       h.observe("b-1");
       // The rule is saved again after observe but before the first snapshot is answered.
       h.current->revision = platform::Uuid::random();
       h.answerSnapshot(h.game("b-1"));
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"FirstSnapshotMissing",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"FirstSnapshotThreeSecondsOld",
     [](Harness& h) {
       h.observe("b-1");
       auto stale = h.game("b-1");
       // Backdated by exactly 3'000, which is old enough to be refused.
       stale.observedAt -= 3'000;
       h.answerSnapshot(stale);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"FirstSnapshotOfAnotherBoard",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(h.game("b-2"));
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"FirstSnapshotWithAFlagOff",
     [](Harness& h) {
       h.observe("b-1");
       auto busyGame = h.game("b-1");
       busyGame.freeGameKnownInactive = false;
       h.answerSnapshot(busyGame);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"PrepareAnswersFalse",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(h.game("b-1"));
       h.answerPrepare(false);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"SecondSnapshotMissing",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(h.game("b-1"));
       h.answerPrepare(true);
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"ProposeRefusesThePrice",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(h.game("b-1"));
       h.answerPrepare(true);
       auto dear = h.game("b-1");
       // 5'001 is above the configured 5'000, so the proposal refuses it.
       dear.displayedPrice = 5'001;
       h.answerSnapshot(dear);
     },
     Phase::stopped, "免費局價格超過設定", Delivery::empty, false},
    {"ReserveFails",
     [](Harness& h) {
       h.observe("b-1");
       h.answerSnapshot(h.game("b-1"));
       h.answerPrepare(true);
       // Writes fail only while the second snapshot is answered, which is when the record is
       // reserved.
       h.calls.failWrites = true;
       h.answerSnapshot(h.game("b-1"));
       h.calls.failWrites = false;
     },
     Phase::stopped, "紀錄未完成，未購買", Delivery::empty, false},
    {"ThirdSnapshotMissing",
     [](Harness& h) {
       h.stepToReserved();
       h.answerSnapshot(std::nullopt);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"RuleChangedBeforeTheLastLook",
     [](Harness& h) {
       h.stepToReserved();
       h.current.reset();
       h.answerSnapshot(h.game("b-1"));
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"LastLookSeesAnotherQuote",
     [](Harness& h) {
       h.stepToReserved();
       auto requoted = h.game("b-1");
       requoted.quoteID = "q-2";
       h.answerSnapshot(requoted);
     },
     Phase::stopped, "已停止", Delivery::empty, false},
    {"ReleaseFailsWhileAbandoning",
     [](Harness& h) {
       h.stepToReserved();
       // Removal fails while the missing third snapshot abandons the step, so the reserved record
       // cannot be released.
       h.calls.failRemovals = true;
       h.answerSnapshot(std::nullopt);
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一筆購買待核對，不會自動重送", Delivery::reserved, false},
    {"MarkDispatchingFails",
     [](Harness& h) {
       h.stepToReserved();
       // The write that marks the record dispatching fails, so the record stays reserved and goes
       // to review.
       h.calls.failWrites = true;
       h.answerSnapshot(h.game("b-1"));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "購買結果待核對，不會重送", Delivery::reserved, false},
    {"NoReceipt",
     [](Harness& h) {
       h.stepToBuy();
       // With no receipt, the step is not accepted and the record stays dispatching.
       h.answerBuy(std::nullopt);
     },
     Phase::needsReview, "購買結果待核對，不會重送", Delivery::dispatching, false},
    {"ReceiptDoesNotMatch",
     [](Harness& h) {
       auto receipt = receiptFor(h.stepToBuy(), "tx-1");
       receipt.quoteID = "q-2";
       h.answerBuy(receipt);
     },
     Phase::needsReview, "購買結果待核對，不會重送", Delivery::dispatching, false},
    {"RecordReceiptFails",
     [](Harness& h) {
       const auto intent = h.stepToBuy();
       h.calls.failWrites = true;
       h.answerBuy(receiptFor(intent, "tx-1"));
       h.calls.failWrites = false;
     },
     Phase::needsReview, "購買結果待核對，不會重送", Delivery::dispatching, false},
    {"TwoDifferentEarlySettlements",
     [](Harness& h) {
       const auto intent = h.stepToBuy();
       // Two settlements for tx-1 with different payouts disagree, so the accepted purchase goes
       // to review.
       h.coordinator.settle(settlementFor(intent, "tx-1", 100));
       h.coordinator.settle(settlementFor(intent, "tx-1", 200));
       h.answerBuy(receiptFor(intent, "tx-1"));
     },
     Phase::needsReview, "免費局結算待核對，不會重送", Delivery::dispatching, true},
    {"SettlementInconsistent",
     [](Harness& h) {
       const auto intent = h.acceptedPurchase();
       // A payout of -1 is refused, leaving the record dispatching.
       h.coordinator.settle(settlementFor(intent, "tx-1", -1));
     },
     Phase::needsReview, "免費局結算待核對", Delivery::dispatching, true},
    {"ResolveFailsAfterSettlement",
     [](Harness& h) {
       const auto intent = h.acceptedPurchase();
       // The settlement is taken, but the journal cannot remove the record, so it stays
       // dispatching and the detail reports a pending earlier purchase.
       h.calls.failRemovals = true;
       h.coordinator.settle(settlementFor(intent, "tx-1", 100));
       h.calls.failRemovals = false;
     },
     Phase::needsReview, "前一筆購買待核對，不會自動重送", Delivery::dispatching, true},
};

// Each row starts from a freshly armed harness, and an unset step result counts as not accepted.
TEST(JixFeatureAutoCoordinator, FailureTable) {
  for (const auto& row : kFailureRows) {
    Harness h;
    h.armed();
    row.script(h);
    EXPECT_EQ(h.coordinator.executor().phase(), row.phase) << row.name;
    EXPECT_EQ(h.coordinator.executor().detail(), row.detail) << row.name;
    EXPECT_EQ(h.delivery(), row.delivery) << row.name;
    EXPECT_EQ(h.stepResult.value_or(false), row.accepted) << row.name;
  }
}

}  // namespace
}  // namespace jix::automation
