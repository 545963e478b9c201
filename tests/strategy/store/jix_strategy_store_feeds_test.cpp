/*
 * Sends packets and reports into the real ATG companion ledger and RSG round ledger, then builds a
 * strategy context from them through JixStrategyContextFactory::make. It checks what a plan
 * receives: rounds, scope, stake, in-progress spin, readiness and review flags. Each fixture
 * builds its ledger over one fake clock, a manual scheduler and a temp directory, and loads a
 * profile before any message arrives. Each test follows a ledger from its first records to a
 * changed resend that the ledger holds for review. The last test builds contexts both with a kept
 * JixStrategyRoundCache and without one, and requires the two to match after every change.
 */
#include "strategy/store/jix_strategy_store_feeds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"
#include "strategy/store/jix_strategy_context_factory.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/temp_dir.hpp"

// The context factory over the real slot ledgers: what a plan sees of their rounds, stake, spin,
// observation epoch, phase and review state.
namespace jix::strategy {
namespace {

namespace json = platform::json;

// The baccarat table plays no part in the slot contexts checked here.
struct NoBaccarat final : JixStrategyBaccaratFeed {
  // records() returns a reference, so the empty list must live as a member; a local or temporary
  // would dangle.
  std::vector<baccarat::T9BaccaratRound> none;
  [[nodiscard]] std::optional<std::int64_t> activeTableID() const override { return std::nullopt; }
  [[nodiscard]] const baccarat::T9BaccaratTable* table(std::int64_t) const override { return nullptr; }
  [[nodiscard]] const std::vector<baccarat::T9BaccaratRound>& records() const override { return none; }
  [[nodiscard]] std::int64_t observedShuffleAt(std::int64_t) const override { return 0; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return 0; }
  [[nodiscard]] std::string sessionID() const override { return {}; }
  [[nodiscard]] bool connected() const override { return false; }
};

// The room scout's reading of the game display: the Thor game in view, connected, at a stake of 2.
struct ThorDisplay final : JixStrategyRoomFeed {
  [[nodiscard]] std::optional<std::string> game() const override { return "PowerOfThor"; }
  [[nodiscard]] bool thorConnected() const override { return true; }
  // The RSG test expects this HUD's 2.0 as the context stake, while the ATG test sees the packet's
  // 2.5 instead.
  [[nodiscard]] std::optional<Display> thorHUD() const override { return Display{2.0, std::nullopt}; }
};

// Collects round ids in ledger order. Along the way it checks that each round carries the
// context's scope, so a round from another epoch or machine fails here instead of being listed
// quietly.
std::vector<std::string> idsOf(const JixStrategyContext& context) {
  std::vector<std::string> ids;
  for (const auto& round : context.rounds) {
    EXPECT_EQ(round.scope, context.scope) << round.id;
    ids.push_back(round.id);
  }
  return ids;
}

// The ATG games number their spins with 24 lowercase hex digits.
std::string atgSpin(char digit) { return std::string(24, digit); }

class CompanionStoreFeedTest : public ::testing::Test {
 protected:
  // The profile is switched in and its saves flushed before any packet, so receive never runs
  // against a ledger still reading its profile.
  CompanionStoreFeedTest() {
    store_.switchMember(slots::test::kProfileKey, std::nullopt);
    // The ledger reads the profile on its writer; the tests start from the loaded one.
    store_.flushSaves();
  }

  // A ready packet of "golden-seth" on machine 17, read now, with the spin "ccc…" shown.
  json::Value packet(const std::vector<slots::ReaderRecord>& records = {}) {
    // Each packet first moves the clock 500 ms, so successive packets carry distinct, increasing
    // read times.
    clock_.advanceMs(500);
    auto body = slots::test::packet(clock_.nowMs());
    body["game"] = "golden-seth";
    body["version"] = "v1.1.5_8";
    // This stake of 2.5 is what the ATG context reports as its stake.
    body["current"]["stake"] = 2.5;
    // The current spin is turned into the context's inProgressRoundID, "golden-seth:17:" followed
    // by 24 'c's, even though no record has that spin.
    body["current"]["spinId"] = atgSpin('c');
    // Records are appended as JSON to the fixture packet's records array, in the order given.
    for (const auto& record : records) body["records"].push_back(record.toJson());
    return body;
  }
  // Builds a fixture record at startedAt with the given payout, then stamps the spin id and the
  // game and version the packet carries. The ledger's round id then reads game:machine:spin, e.g.
  // "golden-seth:17:" followed by 24 '1's.
  static slots::ReaderRecord spin(char id, std::int64_t startedAt, std::int64_t payout, std::int64_t freeAwarded = 0) {
    auto record = slots::test::record(0, startedAt, payout);
    record.spinId = atgSpin(id);
    record.game = "golden-seth";
    record.version = "v1.1.5_8";
    // A nonzero freeAwarded is what turns the context round into a free game: the second spin
    // awards 3 and shows freeGame true, while the first awards 0 and shows false.
    record.freeAwarded = freeAwarded;
    return record;
  }
  bool send(const json::Value& body) {
    // Only acceptance is kept; callers assert it before reading the ledger.
    return store_.receive(body, slots::test::kAtgOrigin, slots::test::kNonce).accepted();
  }
  // Builds a seth2 context at the current time with no round cache, so each call reads the ledgers
  // afresh.
  std::optional<JixStrategyContext> makeContext() {
    return JixStrategyContextFactory::make(JixStrategyGame::seth2, clock_.nowMs(), CompanionStoreFeed(store_),
                                           ThorDisplay(), NoBaccarat(), RsgStoreFeed(rsg_));
  }

  platform::FakeClock clock_{slots::test::kNow};
  test::TempDir dir_;
  platform::ManualScheduler scheduler_{clock_};
  // Declared after clock_, dir_ and scheduler_ because members initialise in declaration order and
  // the store is built from all three.
  slots::GameCompanionStore store_{clock_, scheduler_, dir_.path().string(), slots::test::origins()};
  // An empty RSG ledger, which the factory takes but does not read for an ATG game.
  slots::RsgSourcePolicy policy_{slots::RsgSourcePolicy::Config{"^https://rsg\\.example$", "rsg-res", {}}};
  // Built from policy_, so it must follow it in declaration order.
  slots::RsgRoundStore rsg_{policy_, clock_, scheduler_, dir_.path().string()};
};

TEST_F(CompanionStoreFeedTest, AtgContextCarriesTheLedgersRoundsStakeSpinEpochAndReview) {
  // An empty packet first, then the two spins in a second packet.
  ASSERT_TRUE(send(packet()));
  const auto first = spin('1', clock_.nowMs() - 3'000, 0);
  // The first spin started 3 s before the current time and pays 0. The second started 2 s before,
  // pays 500 and awards 3 free games.
  const auto second = spin('2', clock_.nowMs() - 2'000, 500, 3);
  ASSERT_TRUE(send(packet({first, second})));
  ASSERT_EQ(store_.records().size(), 2U);
  // The scope checked below embeds this epoch, so it must already be set.
  ASSERT_NE(store_.strategyObservationEpoch(), 0);

  auto context = makeContext();
  ASSERT_TRUE(context);
  // The ATG scope is game:machine:epoch.
  EXPECT_EQ(context->scope, "golden-seth:17:" + std::to_string(store_.strategyObservationEpoch()));
  ASSERT_EQ(idsOf(*context), (std::vector<std::string>{first.id(), second.id()}));
  EXPECT_EQ(context->rounds[1].startedAt, second.startedAt);
  EXPECT_EQ(context->rounds[1].settledAt, second.settledAt);
  // The cost of 100 comes from the fixture record, not from the 2.5 stake in the packet.
  EXPECT_EQ(context->rounds[1].cost, 100);
  EXPECT_EQ(context->rounds[1].payout, 500);
  EXPECT_FALSE(context->rounds[0].freeGame);
  EXPECT_TRUE(context->rounds[1].freeGame) << "it awarded free games";
  EXPECT_EQ(context->stake, 2.5);
  EXPECT_EQ(first.id(), "golden-seth:17:" + atgSpin('1'));
  EXPECT_EQ(context->inProgressRoundID, "golden-seth:17:" + atgSpin('c'));
  EXPECT_TRUE(context->connected);
  EXPECT_TRUE(context->ready);
  EXPECT_TRUE(context->hasRoundLedger);
  EXPECT_FALSE(context->reviewRequired);
  EXPECT_FALSE(context->hasExcludedHistory);

  // The second record comes again with another settle time: it is held for review, so the plan
  // loses it from its rounds, knows that something was left out, and pauses.
  auto changed = second;
  // One millisecond on settledAt is enough for the ledger to treat the same spin id as a
  // conflicting record.
  changed.settledAt += 1;
  ASSERT_TRUE(send(packet({changed})));
  ASSERT_EQ(store_.state(), "review");
  context = makeContext();
  ASSERT_TRUE(context);
  // Only the held record leaves; the first stays among the plan's rounds.
  EXPECT_EQ(idsOf(*context), std::vector<std::string>{first.id()});
  EXPECT_TRUE(context->hasExcludedHistory);
  EXPECT_TRUE(context->reviewRequired);
  EXPECT_FALSE(context->ready);
}

class RsgStoreFeedTest : public ::testing::Test {
 protected:
  // Matches the policy pattern rsg-web followed by two digits: "07" passes.
  static constexpr const char* kOrigin = "https://rsg-web07.rsg.example";

  RsgStoreFeedTest() {
    store_.switchMember(slots::test::kProfileKey, std::nullopt);
    store_.flushSaves();
  }

  // A record of PowerOfThor settled at `settledAt`, started 5 s earlier, costing one unit.
  static json::Value record(const std::string& serial, std::int64_t settledAt, std::int64_t payout = 0,
                            bool freeGame = false) {
    // Worked numbers: with payout 300, before is 1,000, after is 1,200, cost is 100 and net is
    // 200. With payout 0, after is 900 and net is -100.
    return {{"game", "PowerOfThor"}, {"version", "4.0.3"},
            {"serial", serial},      {"before", 1'000},
            {"after", 900 + payout}, {"cost", 100},
            {"payout", payout},      {"net", payout - 100},
            {"freeGame", freeGame},  {"startedAt", settledAt - 5'000},
            {"settledAt", settledAt}};
  }
  json::Value report(json::Value records = json::Value::array(), std::optional<json::Value> pending = std::nullopt,
                     const std::string& phase = "observing") {
    // Each report moves the clock 500 ms, so its checkedAt is later than the previous one.
    clock_.advanceMs(500);
    json::Value body{{"channel", "jix:rsg-rounds"},
                     {"protocolVersion", 1},
                     {"nonce", slots::test::kNonce},
                     {"frameID", "frame1"},
                     {"game", "PowerOfThor"},
                     {"version", "4.0.3"},
                     {"hooked", true},
                     {"roomHistoryAvailable", false},
                     {"phase", phase},
                     {"records", std::move(records)},
                     {"checkedAt", clock_.nowMs()}};
    // Only a spin still in progress is sent as pending.
    if (pending) body["pending"] = *pending;
    return body;
  }
  bool receive(const json::Value& body) {
    // The page URL sits under the same origin and names the game in its dir query.
    return store_
        .receive(body, kOrigin, platform::Url::parse(std::string(kOrigin) + "/Web/SlotGame5?dir=PowerOfThor"),
                 slots::test::kNonce)
        .accepted();
  }
  std::optional<JixStrategyContext> makeContext() {
    // Uses the thor1 game, so the factory reads the RSG ledger; CompanionStoreFeed wraps the empty
    // companion_.
    return JixStrategyContextFactory::make(JixStrategyGame::thor1, clock_.nowMs(), CompanionStoreFeed(companion_),
                                           ThorDisplay(), NoBaccarat(), RsgStoreFeed(store_));
  }

  platform::FakeClock clock_{1'800'000'000'000};
  test::TempDir dir_;
  platform::ManualScheduler scheduler_{clock_};
  slots::RsgSourcePolicy policy_{
      slots::RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}};
  slots::RsgRoundStore store_{policy_, clock_, scheduler_, dir_.path().string()};
  // An empty companion ledger, which the factory takes but does not read for an RSG game.
  slots::GameCompanionStore companion_{clock_, scheduler_, dir_.path().string(), slots::test::origins()};
};

TEST_F(RsgStoreFeedTest, RsgContextCarriesTheLedgersRoundsEpochPhaseAndReview) {
  const auto settled = clock_.nowMs();
  // S1 settled 2 s before the current time and pays 0. S2 settles at the current time, pays 300
  // and is a free game.
  ASSERT_TRUE(receive(report(json::Value::array({record("S1", settled - 2'000), record("S2", settled, 300, true)}))));
  ASSERT_EQ(store_.records().size(), 2U);
  ASSERT_TRUE(store_.hooked());
  ASSERT_NE(store_.observationEpoch(), 0);

  auto context = makeContext();
  ASSERT_TRUE(context);
  // The RSG scope is game:epoch, with no machine in it.
  EXPECT_EQ(context->scope, "PowerOfThor:" + std::to_string(store_.observationEpoch()));
  // RSG round ids are game:serial.
  ASSERT_EQ(idsOf(*context), (std::vector<std::string>{"PowerOfThor:S1", "PowerOfThor:S2"}));
  // record() puts startedAt 5 s before settledAt.
  EXPECT_EQ(context->rounds[1].startedAt, settled - 5'000);
  EXPECT_EQ(context->rounds[1].settledAt, settled);
  EXPECT_EQ(context->rounds[1].cost, 100);
  EXPECT_EQ(context->rounds[1].payout, 300);
  EXPECT_TRUE(context->rounds[1].freeGame);
  EXPECT_FALSE(context->rounds[0].freeGame);
  EXPECT_TRUE(context->hasRoundLedger);
  EXPECT_TRUE(context->ready) << "hooked, observing, no spin in progress";
  EXPECT_FALSE(context->reviewRequired);
  EXPECT_FALSE(context->hasExcludedHistory);
  EXPECT_FALSE(context->freeGameRunning);
  // The report has no stake field; this is the ThorDisplay HUD's 2.0.
  EXPECT_EQ(context->stake, 2.0);

  // A free spin in progress: the game is running, not ready, and the plan sees the free game.
  const json::Value freeSpin{{"cost", 1.0}, {"freeGame", true}, {"startedAt", clock_.nowMs()}};
  // Phase "running" with no records, so the context is not ready and shows the free game running.
  ASSERT_TRUE(receive(report(json::Value::array(), freeSpin, "running")));
  context = makeContext();
  ASSERT_TRUE(context);
  EXPECT_FALSE(context->ready);
  EXPECT_TRUE(context->freeGameRunning);
  EXPECT_FALSE(context->reviewRequired);

  // The free spin settles, and the first record comes again with another payout: that record is
  // journalled for review, leaves the plan's rounds, and the game pauses.
  auto free = record("S3", clock_.nowMs() + 400, 0, true);
  free["startedAt"] = freeSpin["startedAt"];
  // S1 again with payout 100 instead of 0, which is a conflicting resend.
  auto changed = record("S1", settled - 2'000, 100);
  ASSERT_TRUE(receive(report(json::Value::array({free}))));
  // Sent in a separate report after S3 is recorded.
  ASSERT_TRUE(receive(report(json::Value::array({changed}))));
  ASSERT_EQ(store_.reviewGame(), "PowerOfThor");
  context = makeContext();
  ASSERT_TRUE(context);
  // S1 leaves the plan's rounds; S2 and S3 remain in ledger order.
  EXPECT_EQ(idsOf(*context), (std::vector<std::string>{"PowerOfThor:S2", "PowerOfThor:S3"}));
  EXPECT_TRUE(context->hasExcludedHistory);
  EXPECT_TRUE(context->reviewRequired);
  EXPECT_FALSE(context->ready);
}

TEST_F(RsgStoreFeedTest, KeptRoundsMatchAWholeReadAsTheLedgerGrowsAndAReviewHoldsARecord) {
  // The cache outlives every compare call, so each kept read may extend what the previous one
  // returned.
  JixStrategyRoundCache cache;
  const auto compare = [&](const char* step) {
    const auto kept =
        JixStrategyContextFactory::make(JixStrategyGame::thor1, clock_.nowMs(), CompanionStoreFeed(companion_),
                                        ThorDisplay(), NoBaccarat(), RsgStoreFeed(store_), cache);
    const auto whole = makeContext();
    EXPECT_TRUE(kept && whole) << step;
    // The expectation above has already failed here. Returning empty rounds lets the later lineage
    // checks still run.
    if (!kept || !whole) return JixStrategyRounds();
    EXPECT_EQ(idsOf(*kept), idsOf(*whole)) << step;
    EXPECT_EQ(kept->rounds, whole->rounds) << step;
    EXPECT_EQ(kept->hasExcludedHistory, whole->hasExcludedHistory) << step;
    return kept->rounds;
  };
  const auto settled = clock_.nowMs();
  ASSERT_TRUE(receive(report(json::Value::array({record("S1", settled - 2'000), record("S2", settled, 300)}))));
  const auto first = compare("two records");
  ASSERT_TRUE(receive(report(json::Value::array({record("S3", clock_.nowMs(), 0, true)}))));
  const auto grown = compare("one appended");
  // Appending S3 keeps the same lineage.
  EXPECT_EQ(grown.lineage(), first.lineage()) << "an append extends the kept rounds";
  ASSERT_TRUE(receive(report(json::Value::array({record("S1", settled - 2'000, 100)}))));
  ASSERT_EQ(store_.reviewGame(), "PowerOfThor");
  const auto held = compare("a record held for review");
  // Holding S1 for review changes the lineage, because the kept rounds cannot just be extended
  // past a removed record.
  EXPECT_NE(held.lineage(), grown.lineage());
  // The result is not asserted; the kept and whole reads must still agree.
  receive(report(json::Value::array({record("S4", clock_.nowMs())})));
  compare("appended while one is held");
}

}  // namespace
}  // namespace jix::strategy
