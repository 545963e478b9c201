/*
 * Drives BaccaratStore end to end through the messages a game page sends, covering budget plans,
 * ladder runs with manually recorded bets, the guide's hints and the journals saved per profile. A
 * fixture builds the store on a fake clock, a manual scheduler and a temporary data directory,
 * optionally with system calls that fail on purpose, and counts change notifications. Helpers
 * connect with a presence and a heartbeat, move a round through its statuses with table events and
 * set the balance with bankroll snapshots. Every send flushes the history writer so the next
 * message sees what was read. The file tests rebuild the store over the same directory to check
 * what survives, and they write the profile's files directly to act as another process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/baccarat_events.hpp"
#include "../../support/faulty_system_calls.hpp"
#include "../../support/temp_dir.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::baccarat {
namespace {

namespace json = platform::json;
using State = JixBaccaratBudgetAdvice::State;

// Start of the fake clock; every event time in the tests is an offset from it.
constexpr std::int64_t kStart = 1'700'000'000'000;
// The same nonce is stamped into each built message and passed to receive.
const std::string kNonce(48, 'a');
const std::string kT9 = "https://t9.example";
const std::string kT9Frame = kT9 + "/VideoBaccarat/index.html";
const std::string kDG = "https://dg.example";
const std::string kDGFrame = kDG + "/ddnewpc/index.html";
// Profile id whose files are kept under data/members/<id>, the path profileFile builds.
const std::string kProfile = "0123456789abcdef01234567";
// Names of the ladder and guide journal files in the profile directory.
const std::string kLadderName = "manual-ladder-t9-public-production-v1.json";
const std::string kGuideName = "guide-t9-public-production-v1.json";

// Origins the store accepts. The first and the fourth are kT9 and kDG, the origins the tests send
// from.
platform::BaccaratOrigins origins() {
  return {kT9,
          "https://t9-test.example",
          "https://t9-h5.example",
          kDG,
          "https://dg-m.example",
          "https://dg-cdn.example",
          "https://mt1.example",
          "https://mt2.example"};
}

// A T9 plan with a target of 1,000 cents, a loss limit of 500, a fixed stake of 100, a risk of 150
// basis points and multipliers 1, 2, 4. Starting from 100,000, the target is reached at 101,000
// and the limit at 99,500.
JixBaccaratBudgetConfig plan(JixBaccaratStakeStyle style, JixBaccaratPlanStrategy strategy) {
  JixBaccaratBudgetConfig config;
  config.platform = JixBaccaratPlatform::t9;
  config.targetCents = 1'000;
  config.maxLossCents = 500;
  config.fixedCents = 100;
  config.riskBPS = 150;
  config.stakeStyle = style;
  config.strategy = strategy;
  config.ladderMultipliers = {1, 2, 4};
  return config;
}

class BaccaratStorePlanTest : public testing::Test {
 protected:
  BaccaratStorePlanTest() { makeStore(); }

  // Destroys the previous store before building one over the same data directory, so a rebuild
  // reads what the last store left, as a restart would. The signal connection is replaced so
  // notifications keep counting.
  void makeStore(platform::SystemCalls& calls = platform::SystemCalls::real()) {
    store.reset();
    store = std::make_unique<BaccaratStore>(clock, scheduler, origins(), (temp.path() / "data").string(),
                                            BaccaratStore::Features::build(), calls);
    connection = store->changed.connect([this] { ++notifications; });
  }

  // Path of a file in the test profile's directory.
  [[nodiscard]] std::filesystem::path profileFile(const std::string& name) const {
    return temp.path() / "data" / "members" / kProfile / name;
  }

  // Builds messages stamped from the fixture's clock with kNonce.
  [[nodiscard]] test::BaccaratEvents events() const { return {clock, kNonce}; }

  // Switches to the profile and waits for its history, which is read on the writer.
  void switchToProfile() {
    ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
    store->flushHistoryWrites();
  }

  // Hands a message to the store as if it came from frame 1 of web view 1, and returns whether the
  // store took it.
  bool send(const json::Value& body, const std::string& origin = kT9, const std::string& frame = kT9Frame) {
    const bool taken =
        store->receive(body, origin, frame, kNonce, platform::web::FrameRef{platform::web::WebViewId{1}, 1});
    // A reader of a new source has its history read on the writer: the next message sees it.
    store->flushHistoryWrites();
    return taken;
  }

  // A presence message and then a heartbeat for table 7 from the same provider are enough for the
  // store to report itself connected.
  void connect(const std::string& origin = kT9, const std::string& frame = kT9Frame,
               const std::string& provider = "T9") {
    ASSERT_TRUE(send(events().message("presence", provider), origin, frame));
    auto beat = events().heartbeat(7);
    beat["provider"] = provider;
    ASSERT_TRUE(send(beat, origin, frame));
    ASSERT_TRUE(store->connected());
  }

  // Each table event is sent 10 later than the one before, so no two events share a time.
  void table(const std::string& round, int status, const std::optional<T9BaccaratResult>& result = std::nullopt) {
    clock.advanceMs(10);
    ASSERT_TRUE(send(events().tableEvent(7, round, status, result)));
  }

  // Each balance is also sent 10 later. Its snapshot for table 7 is stamped 5 before the clock,
  // and tableId and activeTableId both name table 7.
  void balance(std::int64_t cents) {
    clock.advanceMs(10);
    auto bankroll = events().message("bankroll", "T9");
    const JixBaccaratWalletSnapshot snapshot{7, cents, 100, 50'000, 100, true, clock.nowMs() - 5, "T9"};
    bankroll["bankroll"] = snapshot.toJson();
    bankroll["tableId"] = 7;
    bankroll["activeTableId"] = 7;
    ASSERT_TRUE(send(bankroll));
  }

  // A connected T9 game showing table 7 open for betting on round 1001, with a balance of 1,000.00.
  void openTable() {
    connect();
    table("1001", 101);
    balance(100'000);
  }

  // Returns the only recorded bet after checking that there is one run with one bet. at() throws
  // on a missing one instead of reading out of range.
  [[nodiscard]] JixBaccaratManualBet onlyBet() const {
    EXPECT_EQ(store->ladderJournal().runs.size(), 1u);
    EXPECT_EQ(store->ladderJournal().runs.at(0).bets.size(), 1u);
    return store->ladderJournal().runs.at(0).bets.at(0);
  }

  // Reads the whole file as bytes so it can be compared exactly.
  [[nodiscard]] static std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform::FakeClock clock{kStart};
  platform::ManualScheduler scheduler{clock};
  test::TempDir temp;
  // Declared after the clock, scheduler and directory, so it is destroyed before them.
  std::unique_ptr<BaccaratStore> store;
  // Incremented by the changed signal; a test compares it before and after one message.
  int notifications = 0;
  platform::Connection connection;
};

// ---- Plan ------------------------------------------------------------------------------------

struct EndCase {
  // name labels the instantiation. finalBalance is sent after the start at 100,000, and net is the
  // expected difference in cents.
  const char* name;
  std::int64_t finalBalance;
  State expected;
  std::int64_t net;
};

class BaccaratStorePlanEndTest : public BaccaratStorePlanTest, public testing::WithParamInterface<EndCase> {};

// Starts a fixed banker plan on the open table, which locks a hint for round 1001 at the plan's
// stake. Then the case's balance is sent, and the advice must reach the expected end and keep it
// when the balance goes back to 100,000.
TEST_P(BaccaratStorePlanEndTest, APlanRunsFromItsStartToItsStickyEnd) {
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker)));
  EXPECT_EQ(store->budgetAdvice().state, State::ready);
  EXPECT_EQ(store->budgetAdvice().side, "banker");
  EXPECT_TRUE(store->guideWatching());
  EXPECT_EQ(store->guideFocusRequest(), 1);
  ASSERT_TRUE(store->currentGuideEntry()) << "the plan start locks the open round's hint";
  EXPECT_EQ(store->currentGuideEntry()->stakeCents, store->budgetAdvice().stakeCents);

  // 101,000 is the start plus the 1,000-cent target, and 99,500 is the start minus the 500-cent
  // loss limit.
  balance(GetParam().finalBalance);
  EXPECT_EQ(store->budgetAdvice().state, GetParam().expected);
  EXPECT_EQ(store->budgetAdvice().netCents, GetParam().net);
  EXPECT_FALSE(store->guideWatching()) << "a terminal advice ends the watch";
  EXPECT_EQ(store->guideConditionReason(), store->budgetAdvice().detail);

  balance(100'000);
  EXPECT_EQ(store->budgetAdvice().state, GetParam().expected) << "the end stays for the rest of the plan";
  store->stopBudget();
  EXPECT_EQ(store->budgetAdvice().detail, "本次計畫已暫停");
  store->refreshClock();
  EXPECT_EQ(store->budgetAdvice().detail, "本次計畫已暫停") << "nothing re-evaluates without a plan";
}

// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(Ends, BaccaratStorePlanEndTest,
                         testing::Values(EndCase{"target", 101'000, State::targetReached, 1'000},
                                         EndCase{"stopLoss", 99'500, State::lossReached, -500}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no balance known yet the start is refused with one reason, and for the rc platform with
// another. After the table opens, a DG plan on the T9 game still fails and leaves no session, the
// waiting state and no net.
TEST_F(BaccaratStorePlanTest, RefusedStartsPublishTheirReasonAndStartNothing) {
  const auto config = plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker);
  EXPECT_FALSE(store->startBudget(config));
  EXPECT_EQ(store->budgetAdvice().detail, "需要已結算的即時餘額，且足以支付桌台最低注");
  auto other = config;
  other.platform = JixBaccaratPlatform::rc;
  EXPECT_FALSE(store->startBudget(other));
  EXPECT_EQ(store->budgetAdvice().detail, "此平台的餘額連線尚未驗證");

  openTable();
  auto dg = config;
  dg.platform = JixBaccaratPlatform::dg;
  EXPECT_FALSE(store->startBudget(dg)) << "the plan's platform is not the game's";
  EXPECT_EQ(store->budgetAdvice().detail, "需要已結算的即時餘額，且足以支付桌台最低注");
  EXPECT_FALSE(store->budgetSession());
  EXPECT_EQ(store->budgetAdvice().state, State::waiting);
  EXPECT_EQ(store->budgetAdvice().netCents, 0);

  // The same config succeeds once the table and balance are known.
  ASSERT_TRUE(store->startBudget(config));
  EXPECT_EQ(store->budgetAdvice().state, State::ready);
}

// Connecting a DG game leaves the draft on T9 until alignBudgetPlatformWithGame moves it to DG.
// That call also shows the paused detail and sets the strategy to patterns.
TEST_F(BaccaratStorePlanTest, AGameOfAnotherPlatformStopsThePlanAndDropsTheShoeStrategy) {
  connect(kDG, kDGFrame, "DG");
  EXPECT_EQ(store->budgetDraft().platform, JixBaccaratPlatform::t9);
  store->alignBudgetPlatformWithGame();
  EXPECT_EQ(store->budgetDraft().platform, JixBaccaratPlatform::dg);
  EXPECT_EQ(store->budgetAdvice().detail, "本次計畫已暫停");
  EXPECT_EQ(store->budgetDraft().strategy, JixBaccaratPlanStrategy::patterns);
}

// ---- Ladder and manual bets ------------------------------------------------------------------

TEST_F(BaccaratStorePlanTest, AManualBetWaitsForItsRoundAndIsSettledByTheLaterResult) {
  // A ladder banker plan starts at stage 0. A bet for round 1000 is refused because the table
  // shows 1001, and the bet for 1001 is taken and leaves the advice unsettled. While that bet is
  // pending, neither a second bet nor a new plan is accepted.
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->activeLadderRun());
  EXPECT_EQ(store->activeLadderRun()->level, 0);
  ASSERT_TRUE(store->canConfirmManualBet());

  EXPECT_FALSE(store->confirmManualBet(7, "1000", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "畫面已進入另一局，請取消後重新記錄。");
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "");
  EXPECT_EQ(store->budgetAdvice().state, State::unsettled);
  EXPECT_EQ(store->budgetAdvice().detail, "已記錄 7 桌手動下注，等待同局完整結果");
  EXPECT_FALSE(store->canConfirmManualBet());
  EXPECT_FALSE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "上一筆紀錄尚待核對，這筆尚未加入。");
  EXPECT_FALSE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  EXPECT_EQ(store->budgetAdvice().detail, "上一筆手動下注尚待核對，先保留階梯");

  clock.advanceMs(10);
  // The final result of round 1001 must cause exactly one notification, even though the record,
  // the hint, the ladder and the plan all change.
  const int before = notifications;
  ASSERT_TRUE(send(events().tableEvent(7, "1001", 107, test::bankerWin())));
  EXPECT_EQ(notifications, before + 1) << "record, guide, ladder and plan changes redraw once";
  const auto bet = onlyBet();
  EXPECT_EQ(bet.winner, "banker");
  EXPECT_EQ(bet.settledAt, clock.nowMs());
  EXPECT_EQ(store->activeLadderRun()->level, 1) << "a win moves one stage up";
  ASSERT_EQ(store->guideJournal().entries.size(), 1u);
  EXPECT_EQ(store->guideJournal().entries[0].winner, "banker") << "the hint settles in the same pass";
  EXPECT_NE(store->budgetAdvice().state, State::unsettled);
}

// A banker result settles the player bet as lost and resets the stage. A later, different result
// for the same round then marks the bet as conflicting and unverified, pauses the run, frees the
// pending hold and marks the hint, after which a new plan may start.
TEST_F(BaccaratStorePlanTest, AConflictingResultHoldsTheLadderAndMarksTheHint) {
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "player", 100));
  table("1001", 107, test::bankerWin());
  EXPECT_EQ(onlyBet().winner, "banker");
  EXPECT_EQ(store->activeLadderRun()->level, 0) << "a lost bet returns to the first stage";

  table("1001", 110, test::playerWin());
  EXPECT_TRUE(onlyBet().conflict);
  EXPECT_EQ(onlyBet().unverifiedAt, clock.nowMs()) << "a conflicting round can never settle the bet";
  EXPECT_EQ(onlyBet().statusText(), "未能核對・不計輸贏");
  EXPECT_TRUE(store->activeLadderRun()->paused);
  EXPECT_FALSE(store->ladderJournal().hasPending()) << "the ladder is not held for ever";
  EXPECT_EQ(store->budgetAdvice().detail, "階梯已暫停，請核對後開始新計畫");
  EXPECT_FALSE(store->guideWatching());
  ASSERT_EQ(store->guideJournal().entries.size(), 1u);
  EXPECT_TRUE(store->guideJournal().entries[0].conflict);
  balance(100'000);
  EXPECT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
}

TEST_F(BaccaratStorePlanTest, ABetWhoseRoundCanNoLongerSettleClosesUnverifiedAndSurvivesARestart) {
  // Round 1001 never shows its result. Neither round 1002 opening nor a result from table 8
  // settles the bet, but a final for round 1002 of the same table closes it as unverified, without
  // a winner, and pauses the run.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  // The reader never sees the final of round 1001: the table simply goes on.
  table("1002", 101);
  clock.advanceMs(10);
  ASSERT_TRUE(send(events().tableEvent(8, "5001", 107, test::bankerWin())));
  EXPECT_TRUE(store->ladderJournal().hasPending()) << "neither a new round nor another table's result is proof";

  table("1002", 107, test::playerWin());
  const auto bet = onlyBet();
  EXPECT_EQ(bet.unverifiedAt, clock.nowMs()) << "a later round of the table is recorded";
  EXPECT_FALSE(bet.winner);
  EXPECT_FALSE(store->ladderJournal().hasPending());
  EXPECT_EQ(store->activeLadderRun()->level, 0);
  EXPECT_TRUE(store->activeLadderRun()->paused);
  EXPECT_EQ(store->budgetAdvice().detail, "階梯已暫停，請核對後開始新計畫");

  // A new store over the same directory must read the closed bet back unchanged and still allow a
  // new plan.
  makeStore();
  switchToProfile();
  EXPECT_FALSE(store->ladderSaveFailed());
  EXPECT_EQ(onlyBet(), bet);
  connect();
  table("1003", 101);
  balance(100'000);
  EXPECT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
}

// The page's clock runs 3 s behind ours; every message is stamped with it.
struct PageClockCase {
  // Each case sends the round's last event with this status and result, and expects this winner on
  // the bet.
  const char* name;
  int status;
  std::optional<T9BaccaratResult> result;
  const char* winner;

  // Prints only the case name in test output.
  friend void PrintTo(const PageClockCase& row, std::ostream* out) { *out << row.name; }
};

class BaccaratStorePlanPageClock : public BaccaratStorePlanTest, public testing::WithParamInterface<PageClockCase> {};

TEST_P(BaccaratStorePlanPageClock, SettlesByTheLocalTimeTheStoreTookTheResult) {
  // The page clock starts 3,000 behind, and advance moves both clocks together, so the gap stays
  // 3,000 for the whole test.
  platform::FakeClock page{clock.nowMs() - 3'000};
  const test::BaccaratEvents late{page, kNonce};
  const auto advance = [&](std::int64_t ms) {
    clock.advanceMs(ms);
    page.advanceMs(ms);
  };
  ASSERT_TRUE(send(late.message("presence")));
  ASSERT_TRUE(send(late.heartbeat(7)));
  advance(10);
  ASSERT_TRUE(send(late.tableEvent(7, "1001", 101)));
  advance(10);
  auto bankroll = late.message("bankroll");
  // The snapshot is stamped from the page's clock, so it is 3,005 behind the store's clock.
  bankroll["bankroll"] = JixBaccaratWalletSnapshot{7, 100'000, 100, 50'000, 100, true, page.nowMs() - 5, "T9"}.toJson();
  bankroll["tableId"] = 7;
  bankroll["activeTableId"] = 7;
  ASSERT_TRUE(send(bankroll));
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));

  // Two seconds later by our clock, one second before the confirmation by the page's.
  advance(2'000);
  ASSERT_TRUE(send(late.tableEvent(7, "1001", GetParam().status, GetParam().result)));
  const auto bet = onlyBet();
  EXPECT_EQ(bet.winner, GetParam().winner);
  // settledAt is the store's clock when the message arrived, not the page's stamp on it.
  EXPECT_EQ(bet.settledAt, clock.nowMs());
  EXPECT_FALSE(store->ladderJournal().hasPending());
  // Only the final case has a result, so only it checks the hint.
  if (GetParam().result) {
    ASSERT_EQ(store->guideJournal().entries.size(), 1u);
    EXPECT_EQ(store->guideJournal().entries[0].winner, GetParam().winner) << "the hint settles likewise";
    EXPECT_EQ(store->guideJournal().entries[0].settledAt, clock.nowMs());
  }
}

// Status 107 with a banker result and status 102 with none; the bet's winner is then banker or the
// string cancelled.
INSTANTIATE_TEST_SUITE_P(Results, BaccaratStorePlanPageClock,
                         testing::Values(PageClockCase{"final", 107, test::bankerWin(), "banker"},
                                         PageClockCase{"cancelled", 102, std::nullopt, "cancelled"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cancelled round settles the bet at the current time with the winner cancelled. The stage stays
// at 0 and the pending hold is freed.
TEST_F(BaccaratStorePlanTest, ABetOnACancelledRoundKeepsItsStageAndFreesTheLadder) {
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  table("1001", 102);
  const auto bet = onlyBet();
  EXPECT_EQ(bet.winner, "cancelled");
  EXPECT_EQ(bet.settledAt, clock.nowMs());
  EXPECT_EQ(store->activeLadderRun()->level, 0);
  EXPECT_FALSE(store->ladderJournal().hasPending());
  EXPECT_NE(store->budgetAdvice().state, State::unsettled);
}

// Each refused attempt reports the message for its own reason, and recording is accepted only once
// round 1004 has a hint locked under this plan.
TEST_F(BaccaratStorePlanTest, RecordingIsRefusedWithTheFirstReasonThatApplies) {
  openTable();
  // A hint locked before the plan started is not the plan's.
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker)));
  store->stopBudget();
  clock.advanceMs(10);
  balance(100'000);
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  EXPECT_FALSE(store->canConfirmManualBet());
  EXPECT_FALSE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "本局提示待更新，這筆尚未加入。");

  table("1002", 106);
  EXPECT_FALSE(store->confirmManualBet(7, "1002", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "畫面已進入另一局，請取消後重新記錄。");
  // Opening round 1003 locks a new hint, now under the running plan.
  table("1003", 101);
  ASSERT_TRUE(store->currentGuideEntry());
  table("1003", 106);
  EXPECT_FALSE(store->confirmManualBet(7, "1003", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "本局已開始開牌，這筆尚未加入。");
  table("1004", 101);
  table("1004", 103);
  EXPECT_TRUE(store->canConfirmManualBet()) << "betting stopped still allows recording";
  // The entered side and stake, player and 300, differ from the banker hint, which shows that the
  // record keeps what was entered.
  ASSERT_TRUE(store->confirmManualBet(7, "1004", "player", 300));
  EXPECT_EQ(onlyBet().side, "player") << "recorded as entered, not as hinted";
  EXPECT_EQ(onlyBet().stakeCents, 300);
}

// ---- Guide -----------------------------------------------------------------------------------

TEST_F(BaccaratStorePlanTest, AHintIsLockedOnceWhileOpenAndSettledAfterTheResult) {
  // Observation alone locks no hint. Starting a fixed player plan then locks one for the open
  // round at the start time.
  openTable();
  EXPECT_EQ(store->guideConditionReason(), "等待所選牌型條件；新資料會自動更新。");
  store->beginGuideObservation();
  EXPECT_TRUE(store->guideWatching());
  EXPECT_TRUE(store->guideJournal().entries.empty()) << "no pattern gives a side yet";

  store->stopBudget();
  JixBaccaratBudgetConfig banker = plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::player);
  ASSERT_TRUE(store->startBudget(banker));
  ASSERT_TRUE(store->currentGuideEntry());
  const BaccaratGuideEntry locked = *store->currentGuideEntry();
  EXPECT_EQ(locked.side, "player");
  EXPECT_EQ(locked.strategy, "平注閒家");
  EXPECT_EQ(locked.lockedAt, clock.nowMs());
  EXPECT_TRUE(store->guideIsActionable());

  // Refreshing 100 later must not lock a second hint for the same round.
  clock.advanceMs(100);
  store->refreshClock();
  EXPECT_EQ(store->guideJournal().entries.size(), 1u) << "a round is hinted once";

  // While a plan runs, its detail is the reason shown. With the plan stopped, the guide's own
  // reason for this status appears and the hint is no longer actionable.
  table("1001", 106);
  EXPECT_EQ(store->guideConditionReason(), store->budgetAdvice().detail) << "the waiting plan speaks first";
  store->stopBudget();
  EXPECT_EQ(store->guideConditionReason(), "本局開牌中，等待下一局開放。");
  EXPECT_FALSE(store->guideIsActionable());
  // The final result settles the hint even though the plan was stopped.
  table("1001", 107, test::bankerWin());
  ASSERT_EQ(store->guideJournal().entries.size(), 1u);
  EXPECT_EQ(store->guideJournal().entries[0].winner, "banker");
  EXPECT_EQ(store->guideJournal().entries[0].settledAt, clock.nowMs());
}

// ---- Files -----------------------------------------------------------------------------------

TEST_F(BaccaratStorePlanTest, BothJournalsSurviveARestartAndTheLadderRestoresThePlanForm) {
  // After a bet and a hint are settled, the guide file must be readable and writable by its owner
  // only. After a rebuild, the guide journal comes back equal and the ladder comes back paused,
  // both in memory and in the file.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  table("1001", 107, test::bankerWin());
  const JixBaccaratLadderJournal ladder = store->ladderJournal();
  const BaccaratGuideJournal guide = store->guideJournal();
  ASSERT_EQ(guide.entries.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(profileFile(kLadderName)));
  // Masking with perms::all leaves only the permission bits, so exactly owner read and write must
  // remain.
  EXPECT_EQ(std::filesystem::status(profileFile(kGuideName)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  makeStore();
  switchToProfile();
  EXPECT_EQ(store->guideJournal(), guide);
  ASSERT_EQ(store->ladderJournal().runs.size(), 1u);
  JixBaccaratLadderJournal paused = ladder;
  // Pausing the saved copy gives what a load must produce.
  paused.pause();
  EXPECT_EQ(store->ladderJournal(), paused) << "a loaded run never resumes";
  EXPECT_EQ(JixBaccaratLadderJournal::decode(readText(profileFile(kLadderName)), 2'000'000), paused);
  EXPECT_EQ(store->budgetDraft().sizing, JixBaccaratStakeStyle::ladder);
  EXPECT_EQ(store->budgetDraft().strategy, JixBaccaratPlanStrategy::banker);
  // The form is rebuilt from the run: the multipliers joined by commas, 150 basis points as 1.50,
  // the 100-cent unit as 1.00 and the run's 100,000-cent baseline as 1000.00.
  EXPECT_EQ(store->budgetDraft().ladder, "1,2,4");
  EXPECT_EQ(store->budgetDraft().percent, "1.50");
  EXPECT_EQ(store->budgetDraft().capital, "1000.00") << "without capital the run's baseline";
  EXPECT_EQ(store->budgetDraft().unit, "1.00");
  EXPECT_FALSE(store->ladderSaveFailed());
}

TEST_F(BaccaratStorePlanTest, BothJournalsAreReadWithTheHistoryAndTheLadderIsWrittenOnlyOnceItsReadIsTaken) {
  // After the rebuild, switching alone leaves both journals empty while the history loads, and the
  // ladder file is untouched. Only after the flush do the guide and the paused run appear, with no
  // save failure.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  table("1001", 107, test::bankerWin());
  const BaccaratGuideJournal guide = store->guideJournal();
  const std::string ladderOnDisk = readText(profileFile(kLadderName));

  makeStore();
  ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
  EXPECT_TRUE(store->historyLoading());
  EXPECT_TRUE(store->guideJournal().entries.empty()) << "read on the writer, not while switching";
  EXPECT_TRUE(store->ladderJournal().runs.empty());
  EXPECT_EQ(readText(profileFile(kLadderName)), ladderOnDisk) << "an empty ladder never replaces the file's runs";

  store->flushHistoryWrites();
  EXPECT_EQ(store->guideJournal(), guide);
  ASSERT_EQ(store->ladderJournal().runs.size(), 1u);
  EXPECT_TRUE(store->ladderJournal().runs[0].paused);
  EXPECT_FALSE(store->ladderSaveFailed());
  EXPECT_FALSE(store->guideSaveFailed());
}

// The profile's files are read when it opens. The first reader of their origin finds them there:
// reading them again for it would put back a plan form the player edited meanwhile.
TEST_F(BaccaratStorePlanTest, ThePlanFormEditedBeforeTheReaderCameStaysWhenItComes) {
  // The player edits the ladder field only after the rebuild. The first connection must keep that
  // edit and still hold the records and journals read at the switch.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  table("1001", 107, test::bankerWin());
  const std::size_t records = store->records().size();
  ASSERT_GT(records, 0u);

  makeStore();
  switchToProfile();
  ASSERT_EQ(store->budgetDraft().ladder, "1,2,4");
  JixBaccaratBudgetDraft edited = store->budgetDraft();
  edited.ladder = "1,3,9";
  store->setBudgetDraft(edited);

  connect();
  EXPECT_EQ(store->budgetDraft().ladder, "1,3,9");
  EXPECT_EQ(store->records().size(), records);
  ASSERT_EQ(store->ladderJournal().runs.size(), 1u);
  EXPECT_EQ(store->guideJournal().entries.size(), 1u);
}

TEST_F(BaccaratStorePlanTest, AnotherWritersDifferentHintForTheRoundBecomesAConflictAtTheNextWrite) {
  // Once this store's hint is flushed, the file is rewritten, as another process would, with the
  // hint on the banker side and an older entry for round 999. Settling round 1001 must keep the
  // other entry first, mark this round's entry as conflicting and write the merged journal without
  // a failure.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::player)));
  ASSERT_EQ(store->guideJournal().entries.size(), 1u);
  // The other process writes after this one's hint is on disk.
  store->flushHistoryWrites();
  BaccaratGuideJournal theirs = store->guideJournal();
  theirs.entries[0].side = "banker";
  BaccaratGuideEntry older = theirs.entries[0];
  older.roundID = "999";
  // Moving both times back by one makes the inserted entry sort before the existing one.
  older.lockedAt -= 1;
  older.sourceAt -= 1;
  theirs.entries.insert(theirs.entries.begin(), older);
  ASSERT_TRUE(theirs.valid());
  // Truncating and writing in one statement replaces the file's contents.
  std::ofstream(profileFile(kGuideName), std::ios::binary | std::ios::trunc) << theirs.encode();

  table("1001", 107, test::bankerWin());
  ASSERT_EQ(store->guideJournal().entries.size(), 2u) << "the other writer's hint is kept";
  EXPECT_EQ(store->guideJournal().entries[0].roundID, "999");
  EXPECT_TRUE(store->guideJournal().entries[1].conflict);
  EXPECT_FALSE(store->guideSaveFailed());
  EXPECT_EQ(BaccaratGuideJournal::decode(readText(profileFile(kGuideName)), 2'000'000), store->guideJournal());
}

// The guide journal is written on a writer of its own; what the main thread sees of it comes
// back when the write is done.
TEST_F(BaccaratStorePlanTest, AGuideWriteThatFailsStopsTheHintsOnceItComesBack) {
  // A directory now stands where the guide file was, so the next guide write fails. The failure
  // shows once that write returns, and then hints stop with the save-failure reason.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::player)));
  store->flushHistoryWrites();
  ASSERT_FALSE(store->guideSaveFailed());
  std::filesystem::remove(profileFile(kGuideName));
  std::filesystem::create_directory(profileFile(kGuideName));

  table("1001", 107, test::bankerWin());
  EXPECT_TRUE(store->guideSaveFailed());
  EXPECT_FALSE(store->guideWatching());
  EXPECT_EQ(store->guideConditionReason(), "提示紀錄未能安全儲存，已暫停新提示。");
}

// Switching away must finish the pending hint write into the old profile's file first. The write's
// posted notice, run afterwards, must leave the emptied state unchanged and report no failure.
TEST_F(BaccaratStorePlanTest, AGuideWriteInHandLandsInItsProfileBeforeTheProfileCloses) {
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::player)));
  ASSERT_EQ(store->guideJournal().entries.size(), 1u);

  ASSERT_TRUE(store->switchMember(std::nullopt, std::nullopt));
  const auto written = BaccaratGuideJournal::decode(readText(profileFile(kGuideName)), 2'000'000);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->entries.size(), 1u);
  scheduler.runPosted();
  EXPECT_TRUE(store->guideJournal().entries.empty()) << "the write's notice changes nothing after the switch";
  EXPECT_FALSE(store->guideSaveFailed());
}

// A recorded bet is written on the ladder's writer: until that write is back the bet shows as
// being saved, and a write that fails takes it back and tells the player so.
TEST_F(BaccaratStorePlanTest, ALadderFileChangedByAnotherWriterIsNeverOverwritten) {
  // After this store's run is written, the file is replaced with a journal holding no runs. The
  // bet's write then meets a changed file and must leave it alone, take the bet back, stop hints
  // and block new plans and profile switches.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  // The other process writes after this one's run is on disk.
  store->flushHistoryWrites();
  // A valid journal with no runs, which differs from what this store last wrote.
  const std::string theirs = R"({"version":1,"runs":[]})";
  std::ofstream(profileFile(kLadderName), std::ios::binary | std::ios::trunc) << theirs;

  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_TRUE(store->manualBetRecording());
  EXPECT_EQ(store->budgetAdvice().detail, "儲存中…");
  EXPECT_EQ(store->manualBetRecordFailure(), "");
  store->flushHistoryWrites();
  EXPECT_FALSE(store->manualBetRecording());
  EXPECT_EQ(store->manualBetRecordFailure(), "未能保存紀錄，階梯已暫停。");
  EXPECT_TRUE(store->ladderSaveFailed());
  ASSERT_EQ(store->ladderJournal().runs.size(), 1u);
  EXPECT_TRUE(store->ladderJournal().runs[0].bets.empty()) << "the bet not written is taken back";
  EXPECT_EQ(readText(profileFile(kLadderName)), theirs);
  EXPECT_FALSE(store->guideWatching());
  EXPECT_EQ(store->budgetAdvice().detail, "手動下注紀錄儲存待處理");
  EXPECT_FALSE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker)));
  EXPECT_FALSE(store->switchMember(std::nullopt, std::nullopt));
}

// The run and the bet are written on the ladder's writer: each shows as being saved until its
// write is back, and the bet is in the file once.
TEST_F(BaccaratStorePlanTest, ARecordedBetShowsAsBeingSavedUntilItsWriteIsBack) {
  // The run's write and the bet's write each keep their own in-progress flag set until a flush.
  // Meanwhile a second bet is refused, and in the end the file holds one bet equal to the one in
  // memory.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  EXPECT_TRUE(store->ladderRecording());
  EXPECT_FALSE(store->manualBetRecording());
  store->flushHistoryWrites();
  EXPECT_FALSE(store->ladderRecording());

  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_TRUE(store->manualBetRecording());
  EXPECT_EQ(store->budgetAdvice().detail, "儲存中…");
  EXPECT_FALSE(store->canConfirmManualBet());
  EXPECT_FALSE(store->confirmManualBet(7, "1001", "banker", 100));
  EXPECT_EQ(store->manualBetRecordFailure(), "上一筆紀錄尚待核對，這筆尚未加入。");

  store->flushHistoryWrites();
  EXPECT_FALSE(store->manualBetRecording());
  EXPECT_EQ(store->budgetAdvice().detail, "已記錄 7 桌手動下注，等待同局完整結果");
  const auto written = JixBaccaratLadderJournal::decode(readText(profileFile(kLadderName)), 2'000'000);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->runs.size(), 1u);
  ASSERT_EQ(written->runs[0].bets.size(), 1u);
  EXPECT_EQ(written->runs[0].bets[0], onlyBet());
}

// The file is changed before the plan starts, so the run's own write fails. The plan stops, the
// run is removed and the file keeps the other content.
TEST_F(BaccaratStorePlanTest, ALadderRunWhoseWriteFailsDoesNotStartThePlan) {
  switchToProfile();
  openTable();
  const std::string theirs = R"({"version":1,"runs":[]})";
  std::ofstream(profileFile(kLadderName), std::ios::binary | std::ios::trunc) << theirs;

  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  EXPECT_TRUE(store->ladderRecording());
  store->flushHistoryWrites();
  EXPECT_FALSE(store->ladderRecording());
  EXPECT_TRUE(store->ladderSaveFailed());
  EXPECT_FALSE(store->budgetSession()) << "the plan whose run was not written stops";
  EXPECT_TRUE(store->ladderJournal().runs.empty());
  EXPECT_EQ(store->budgetAdvice().detail, "手動下注紀錄儲存待處理");
  EXPECT_FALSE(store->canConfirmManualBet());
  EXPECT_EQ(readText(profileFile(kLadderName)), theirs);
}

// Names one step of the file write that FaultyCalls makes fail.
struct LadderFaultCase {
  const char* name;
  test::FaultyCalls::Fault fault;

  friend void PrintTo(const LadderFaultCase& row, std::ostream* out) { *out << row.name; }
};

// The base constructor has already built a store with the real calls, so each test in this suite
// rebuilds it with these.
class BaccaratStorePlanLadderFault : public BaccaratStorePlanTest, public testing::WithParamInterface<LadderFaultCase> {
 protected:
  test::FaultyCalls calls;
};

// Whatever step of the bet's write fails, the file keeps what it held, the bet is taken back and
// the player told, and no later write of the ladder brings the bet into the file.
TEST_P(BaccaratStorePlanLadderFault, ABetWhoseWriteFailsIsTakenBackAndNeverWrittenLater) {
  makeStore(calls);
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  store->flushHistoryWrites();
  const std::string before = readText(profileFile(kLadderName));

  // The fault is set only for the bet's write and cleared right after the flush, so that later
  // writes can succeed.
  calls.fault = GetParam().fault;
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  store->flushHistoryWrites();
  calls.fault = test::FaultyCalls::Fault::none;
  EXPECT_EQ(store->manualBetRecordFailure(), "未能保存紀錄，階梯已暫停。");
  EXPECT_TRUE(store->ladderSaveFailed());
  ASSERT_EQ(store->ladderJournal().runs.size(), 1u);
  EXPECT_TRUE(store->ladderJournal().runs[0].bets.empty());
  EXPECT_EQ(readText(profileFile(kLadderName)), before);

  // Settling the bet after the plan stops causes another ladder write, which must not bring the
  // bet back. No temporary file from the failed step may be left beside the journal.
  store->stopBudget();
  table("1001", 107, test::bankerWin());
  EXPECT_EQ(readText(profileFile(kLadderName)), before);
  for (const auto& entry : std::filesystem::directory_iterator(profileFile(kLadderName).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// One case per step of the write: creating the temporary file, writing it, syncing it and renaming
// it.
INSTANTIATE_TEST_SUITE_P(Steps, BaccaratStorePlanLadderFault,
                         testing::Values(LadderFaultCase{"createTemporary", test::FaultyCalls::Fault::createTemporary},
                                         LadderFaultCase{"write", test::FaultyCalls::Fault::write},
                                         LadderFaultCase{"fileFsync", test::FaultyCalls::Fault::fileFsync},
                                         LadderFaultCase{"rename", test::FaultyCalls::Fault::rename}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bet settled by a table event is written on the ladder's writer; its refusal comes back there.
TEST_F(BaccaratStorePlanTest, ASettledBetIsNotWrittenOverALadderFileChangedByAnotherWriter) {
  // The file is replaced once the bet is on disk. Settling the bet still updates memory, but the
  // write is refused: the save failure is set, hints stop, the file keeps the other content and
  // the profile cannot be switched away.
  switchToProfile();
  openTable();
  ASSERT_TRUE(store->startBudget(plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::banker)));
  ASSERT_TRUE(store->confirmManualBet(7, "1001", "banker", 100));
  // The other process writes after this one's bet is on disk.
  store->flushHistoryWrites();
  const std::string theirs = R"({"version":1,"runs":[]})";
  std::ofstream(profileFile(kLadderName), std::ios::binary | std::ios::trunc) << theirs;

  table("1001", 107, test::bankerWin());
  EXPECT_EQ(onlyBet().winner, "banker");
  EXPECT_TRUE(store->ladderSaveFailed());
  EXPECT_FALSE(store->guideWatching());
  EXPECT_EQ(readText(profileFile(kLadderName)), theirs);
  EXPECT_FALSE(store->switchMember(std::nullopt, std::nullopt));
}

// A guide file that is not JSON loads as a save failure, so no plan can start and hints stay
// blocked. The file keeps its bytes.
TEST_F(BaccaratStorePlanTest, AnUnreadableGuideFileBlocksHintsAndIsNeverOverwritten) {
  std::filesystem::create_directories(profileFile(kGuideName).parent_path());
  std::ofstream(profileFile(kGuideName), std::ios::binary) << "not json";
  switchToProfile();
  EXPECT_TRUE(store->guideSaveFailed());
  openTable();
  EXPECT_FALSE(store->startBudget(plan(JixBaccaratStakeStyle::fixed, JixBaccaratPlanStrategy::banker)));
  EXPECT_FALSE(store->budgetSession());
  EXPECT_EQ(store->guideConditionReason(), "提示紀錄未能安全儲存，已暫停新提示。");
  EXPECT_EQ(readText(profileFile(kGuideName)), "not json");
}

}  // namespace
}  // namespace jix::baccarat
