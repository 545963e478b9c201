/*
 * Tests the factory that builds a JixStrategyContext for one game from a companion feed, a room
 * feed, a baccarat feed and an RSG feed, using in-memory fakes whose public fields each test edits
 * between calls. The fixture owns one fake of each kind, and its make helper passes them all with
 * the fixed clock kNow. Each test changes a single field, calls make again, and then checks the
 * returned context's fields or that no context came back. The defaults describe baccarat table 7
 * checked 1,000 ms before kNow, a companion reading on round "S1" at stake 2.5, and an RSG feed
 * viewing PowerOfThor that is not yet hooked.
 */
#include "strategy/store/jix_strategy_context_factory.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace jix::strategy {
namespace {

// Fixed "now" handed to the factory; table check times are written relative to it so every age in
// the tests is exact.
constexpr std::int64_t kNow = 1'700'000'100'000;

struct FakeBaccarat final : JixStrategyBaccaratFeed {
  std::optional<std::int64_t> active = 7;
  // Table 7 matches the default active id, and its "R9" shows up in the in-progress id "7:R9"; a
  // checkedAt of kNow - 1,000 keeps the default table inside the 15,000 ms connection window.
  std::map<std::int64_t, baccarat::T9BaccaratTable> tables{{7, {7, "R9", 103, std::nullopt, false, kNow - 1'000}}};
  std::vector<baccarat::T9BaccaratRound> rounds;
  std::int64_t shuffle = 0;
  std::int64_t epoch = 0;
  bool online = true;

  [[nodiscard]] std::optional<std::int64_t> activeTableID() const override { return active; }
  // Returns nullptr for an id missing from the map, which is how the test makes an active id point
  // at no table.
  [[nodiscard]] const baccarat::T9BaccaratTable* table(std::int64_t id) const override {
    const auto found = tables.find(id);
    return found == tables.end() ? nullptr : &found->second;
  }
  [[nodiscard]] const std::vector<baccarat::T9BaccaratRound>& records() const override { return rounds; }
  // Ignores the table id, so one shuffle time serves every table.
  [[nodiscard]] std::int64_t observedShuffleAt(std::int64_t) const override { return shuffle; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return epoch; }
  [[nodiscard]] std::string sessionID() const override { return "session"; }
  [[nodiscard]] bool connected() const override { return online; }
};

struct FakeCompanion final : JixStrategyCompanionFeed {
  std::optional<std::string> shown = "golden-seth";
  // Stake 2.5 and the "88" and "S1" parts reappear in the ATG context as stake, scope and
  // in-progress round id.
  std::optional<Current> reading = Current{2.5, "88", "S1", false};
  std::vector<Record> verified;
  std::size_t stored = 0;
  std::string readerState = "ready";
  bool pending = false;
  bool failed = false;

  [[nodiscard]] std::optional<std::string> game() const override { return shown; }
  [[nodiscard]] std::optional<Current> current() const override { return reading; }
  // Epoch 4 becomes the last part of the ATG scope "golden-seth:88:4".
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return 4; }
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string&, const std::string&) const override {
    return verified;
  }
  [[nodiscard]] std::size_t recordCount(const std::string&, const std::string&) const override { return stored; }
  [[nodiscard]] bool connected() const override { return true; }
  [[nodiscard]] std::string state() const override { return readerState; }
  [[nodiscard]] bool hasPendingRound() const override { return pending; }
  [[nodiscard]] bool saveFailed() const override { return failed; }
};

struct FakeRsg final : JixStrategyRsgFeed {
  std::optional<std::string> active = "PowerOfThor";
  bool isHooked = false;
  std::optional<std::string> underReview;
  std::string ledgerPhase = "observing";

  [[nodiscard]] std::optional<std::string> activeGame() const override { return active; }
  [[nodiscard]] bool hooked() const override { return isHooked; }
  // Epoch 9 becomes the last part of the RSG scope "PowerOfThor:9".
  [[nodiscard]] std::int64_t observationEpoch() const override { return 9; }
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string&) const override {
    // A single verified record, which the tests expect in the context only once the feed is
    // hooked.
    return {{"PowerOfThor:1", 10, 20, 100, 0, false, std::nullopt}};
  }
  [[nodiscard]] std::size_t recordCount(const std::string&) const override { return 1; }
  [[nodiscard]] bool saveFailed() const override { return false; }
  [[nodiscard]] std::optional<std::string> reviewGame() const override { return underReview; }
  [[nodiscard]] std::string phase() const override { return ledgerPhase; }
  [[nodiscard]] bool hasPendingCost() const override { return false; }
  [[nodiscard]] bool pendingFreeGame() const override { return false; }
};

struct FakeRooms final : JixStrategyRoomFeed {
  std::optional<std::string> shown = "PowerOfThor";
  [[nodiscard]] std::optional<std::string> game() const override { return shown; }
  [[nodiscard]] bool thorConnected() const override { return true; }
  // The HUD's "thor" string is what the RSG test expects as the context's mode.
  [[nodiscard]] std::optional<Display> thorHUD() const override { return Display{1.0, std::string("thor")}; }
};

class JixStrategyContextFactoryTest : public ::testing::Test {
 protected:
  // Passes kNow and the fixture's fakes in the factory's argument order, so tests only choose the
  // game.
  std::optional<JixStrategyContext> make(JixStrategyGame game) {
    return JixStrategyContextFactory::make(game, kNow, companion_, rooms_, baccarat_, rsg_);
  }

  FakeBaccarat baccarat_;
  FakeCompanion companion_;
  FakeRsg rsg_;
  FakeRooms rooms_;
};

// A context needs an active table id that the feed actually holds: id 8 has no table and a reset
// id has none at all, and both give no context.
TEST_F(JixStrategyContextFactoryTest, BaccaratNeedsAKnownActiveTable) {
  ASSERT_TRUE(make(JixStrategyGame::baccarat));
  baccarat_.active = 8;
  EXPECT_FALSE(make(JixStrategyGame::baccarat));
  baccarat_.active.reset();
  EXPECT_FALSE(make(JixStrategyGame::baccarat));
}

TEST_F(JixStrategyContextFactoryTest, BaccaratConnectionNeedsARecentTableUpdate) {
  struct Row {
    const char* name;
    std::int64_t age;
    bool connected;
  };
  // Ages at kNow - checkedAt: 14,999 ms is still connected, 15,000 ms is not, and a check dated 1
  // ms in the future is not connected either.
  const Row rows[] = {{"14,999 ms", 14'999, true}, {"15,000 ms", 15'000, false}, {"in the future", -1, false}};
  for (const auto& row : rows) {
    baccarat_.tables[7].checkedAt = kNow - row.age;
    EXPECT_EQ(make(JixStrategyGame::baccarat)->connected, row.connected) << row.name;
  }
  // With checkedAt at the int64 minimum, kNow - checkedAt would exceed the range; the test still
  // expects a disconnected table, so that age must not come out as a small, recent value.
  baccarat_.tables[7].checkedAt = std::numeric_limits<std::int64_t>::min();
  EXPECT_FALSE(make(JixStrategyGame::baccarat)->connected);
}

TEST_F(JixStrategyContextFactoryTest, BaccaratStatusDecidesReadinessAndBetting) {
  struct Row {
    std::int64_t status;
    bool ready;
    bool bettingOpen;
  };
  // Only statuses 101, 103 and 106 are expected to be ready, and of those only 101 also opens
  // betting; every other listed status is neither ready nor open.
  const Row rows[] = {{101, true, true},   {102, false, false}, {103, true, false}, {104, false, false},
                      {105, false, false}, {106, true, false},  {109, false, false}};
  for (const auto& row : rows) {
    baccarat_.tables[7].status = row.status;
    const auto context = make(JixStrategyGame::baccarat);
    EXPECT_EQ(context->ready, row.ready) << row.status;
    EXPECT_EQ(context->bettingOpen, row.bettingOpen) << row.status;
  }
}

// Trace: shuffle 2,000 beats epoch 1,500, so the start is 2,000 and the scope is "session:7:2000";
// round "a" at 1,000 falls before the start and the table-8 round belongs to another table,
// leaving only "b", whose id gets the "7:" prefix. Raising the epoch to 2,500 moves the start and
// the scope to 2,500.
TEST_F(JixStrategyContextFactoryTest, BaccaratRoundsStartAtTheLaterOfShuffleAndEpoch) {
  baccarat::T9BaccaratRound before;
  before.tableID = 7;
  before.roundID = "a";
  before.result.winner = "banker";
  before.observedAt = 1'000;
  auto after = before;
  after.roundID = "b";
  after.observedAt = 3'000;
  auto otherTable = after;
  otherTable.tableID = 8;
  baccarat_.rounds = {before, after, otherTable};
  baccarat_.shuffle = 2'000;
  baccarat_.epoch = 1'500;
  const auto context = make(JixStrategyGame::baccarat);
  EXPECT_EQ(context->scope, "session:7:2000");
  ASSERT_EQ(context->rounds.size(), 1U);
  EXPECT_EQ(context->rounds[0].id, "7:b");
  EXPECT_EQ(context->rounds[0].winner, "banker");
  EXPECT_EQ(context->inProgressRoundID, "7:R9");
  baccarat_.epoch = 2'500;
  EXPECT_EQ(make(JixStrategyGame::baccarat)->scope, "session:7:2500");
}

// An RSG game that is in view but not hooked still gets a scope and is ready, but it has no rounds
// and no ledger; hooking adds the feed's one record, and a room showing another game gives no
// context for thor1.
TEST_F(JixStrategyContextFactoryTest, AnRsgGameInViewButNotHookedHasNoLedgerYetIsReady) {
  const auto context = make(JixStrategyGame::thor1);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->scope, "PowerOfThor:9");
  EXPECT_TRUE(context->rounds.empty());
  EXPECT_FALSE(context->hasRoundLedger);
  EXPECT_TRUE(context->ready);
  EXPECT_EQ(context->mode, "thor");
  rsg_.isHooked = true;
  EXPECT_EQ(make(JixStrategyGame::thor1)->rounds.size(), 1U);
  rooms_.shown = "PowerOfThor2";
  EXPECT_FALSE(make(JixStrategyGame::thor1));
}

// Review is required when the review game names this game or when the ledger phase is "review"; a
// review of a different game does not pause this one.
TEST_F(JixStrategyContextFactoryTest, AnRsgReviewPausesOnlyTheGameUnderReview) {
  rsg_.underReview = "PowerOfThor2";
  EXPECT_FALSE(make(JixStrategyGame::thor1)->reviewRequired);
  rsg_.underReview = "PowerOfThor";
  EXPECT_TRUE(make(JixStrategyGame::thor1)->reviewRequired);
  rsg_.underReview.reset();
  rsg_.ledgerPhase = "review";
  EXPECT_TRUE(make(JixStrategyGame::thor1)->reviewRequired);
}

TEST_F(JixStrategyContextFactoryTest, AtgContextsFollowTheRoomAndItsReviewedRecords) {
  // One verified record against a stored count of 2 is the case the test expects to set
  // hasExcludedHistory; the record's last field is expected to mark it as a free game.
  companion_.verified = {{"golden-seth:88:S0", 10, 20, 100, 0, 2}};
  companion_.stored = 2;
  const auto context = make(JixStrategyGame::seth2);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->scope, "golden-seth:88:4");
  EXPECT_EQ(context->inProgressRoundID, "golden-seth:88:S1");
  EXPECT_EQ(context->stake, 2.5);
  EXPECT_TRUE(context->rounds[0].freeGame);
  EXPECT_TRUE(context->hasExcludedHistory);
  EXPECT_TRUE(context->ready);
  // A failed save makes the context require review, drop its ledger and stop being ready, though a
  // context is still returned.
  companion_.failed = true;
  const auto failed = make(JixStrategyGame::seth2);
  EXPECT_TRUE(failed->reviewRequired);
  EXPECT_FALSE(failed->hasRoundLedger);
  EXPECT_FALSE(failed->ready);
  // seth1 gets no context because the companion shows golden-seth, and seth2 gets none once there
  // is no current reading.
  EXPECT_FALSE(make(JixStrategyGame::seth1));
  companion_.reading.reset();
  EXPECT_FALSE(make(JixStrategyGame::seth2));
}

}  // namespace
}  // namespace jix::strategy
