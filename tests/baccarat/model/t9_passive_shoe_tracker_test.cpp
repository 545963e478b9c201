/*
 * Exercises T9PassiveShoeTracker, which turns table messages (road, round id, status, optional
 * final result and time) into a shoe ledger for one table. Each ingest either returns false and
 * leaves the ledger untouched, or updates the road, the target index and the recorded rows. A
 * final that the public road does not show yet is bridged as a live tail, and conflicts set a
 * blocked reason. A shrinking road starts a new generation. A shuffle after a reconciled final
 * moves the ledger into completed and opens a fresh one.
 */
#include "baccarat/model/t9_passive_shoe_tracker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baccarat/model/shoe_fixtures.hpp"
#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {
namespace {

using Road = std::vector<std::string>;

// Injects a generation maker that counts its calls, so tests can tell when a new generation
// begins. The clock starts at 1,000 ms.
class T9PassiveShoeTrackerTest : public ::testing::Test {
 protected:
  // Declared before the tracker: its constructor already asks for a generation.
  int generations_ = 0;
  T9PassiveShoeTracker tracker{12, [this] { return "pool-" + std::to_string(++generations_) + "-test"; }};
  std::int64_t now_ = 1'000;

  // Advances the clock by one second per message, so each message is newer than the last. The
  // round is given as a number and turned into text, so malformed round ids must be passed to
  // ingest directly.
  bool feed(const Road& road, long long round, std::int64_t status,
            const std::optional<T9BaccaratResult>& result = std::nullopt) {
    now_ += 1'000;
    return tracker.ingest(road, std::to_string(round), status, result, now_);
  }
};

// The first feed sets updatedAt at 2,000. Each refusal then carries one bad value: a road longer
// than 128 entries, a capitalised entry, round 0, statuses 111, 99 or 113, or a time before
// updatedAt. Comparing the whole ledger afterwards proves that no refusal changed anything.
TEST_F(T9PassiveShoeTrackerTest, RefusesMalformedMessagesWithoutChange) {
  ASSERT_TRUE(feed({"banker"}, 5000, 101));
  const auto before = tracker.ledger;
  EXPECT_FALSE(tracker.ingest(Road(129, "banker"), "5000", 101, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker", "Player"}, "5000", 101, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker"}, "0", 101, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker"}, "5000", 111, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker"}, "5000", 99, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker"}, "5000", 113, std::nullopt, 5'000));
  EXPECT_FALSE(tracker.ingest({"banker"}, "5000", 101, std::nullopt, before.updatedAt - 1));
  EXPECT_EQ(tracker.ledger, before);
}

// The road is cut to five entries, so round 7006 is awaited at position 5 while the sixth dealt
// row is held back.
TEST_F(T9PassiveShoeTrackerTest, BridgesAFinalThatThePublicRoadDoesNotShowYet) {
  const auto rows = fixtures::dealtRows(6, 3, 7001);
  Road road = fixtures::roadOf(rows);
  road.resize(5);
  ASSERT_TRUE(feed(road, 7006, 101));
  EXPECT_EQ(tracker.targetIndex, 5);

  // The final for 7006 arrives while the public road still has five entries. The tracker appends
  // the winner itself, records it as row 5, and sets liveTail because its road is now ahead of the
  // public one.
  ASSERT_TRUE(feed(road, 7006, 110, rows[5].result));
  ASSERT_EQ(tracker.ledger.road.size(), 6u);
  EXPECT_EQ(tracker.ledger.road[5], rows[5].result.winner);
  ASSERT_EQ(tracker.ledger.rows.size(), 1u);
  EXPECT_EQ(tracker.ledger.rows[0], fixtures::row(5, "7006", rows[5].result));
  ASSERT_TRUE(tracker.liveTail);
  const auto generation = tracker.ledger.generation;

  // Round 7007 with the same five-entry road is accepted without a new generation, because the
  // tail accounts for the missing entry. The target moves to 6.
  ASSERT_TRUE(feed(road, 7007, 100)) << "the road still lags one entry";
  EXPECT_EQ(tracker.ledger.generation, generation);
  EXPECT_EQ(tracker.targetIndex, 6);

  // The same final again once the road shows it: recorded without appending, tail cleared.
  T9PassiveShoeTracker caughtUp(12, [] { return std::string("pool-other"); });
  ASSERT_TRUE(caughtUp.ingest(road, "7006", 101, std::nullopt, 10));
  // Here the road already holds six entries when the final arrives, so the winner is matched
  // rather than appended, and liveTail stays false.
  ASSERT_TRUE(caughtUp.ingest(fixtures::roadOf(rows), "7006", 110, rows[5].result, 20));
  EXPECT_EQ(caughtUp.ledger.road.size(), 6u);
  EXPECT_EQ(caughtUp.ledger.rows.size(), 1u);
  EXPECT_FALSE(caughtUp.liveTail);
}

TEST_F(T9PassiveShoeTrackerTest, FinalsThatCannotBePlacedAreIgnoredOrBlock) {
  const auto result = fixtures::playerNine();
  // A round first seen at its final has no target, so the tracker drops the result, records no row
  // and does not block.
  ASSERT_TRUE(feed({"banker"}, 6001, 110, result)) << "never seen open: ignored";
  EXPECT_TRUE(tracker.ledger.rows.empty());
  EXPECT_FALSE(tracker.ledger.blocked);

  ASSERT_TRUE(feed({"banker"}, 6002, 101));
  // The road grows by a banker entry at position 1, but the final for 6002 names player. The
  // conflict blocks with record-conflict and ingest returns false, while targetIndex stays at 1.
  EXPECT_FALSE(feed({"banker", "banker"}, 6002, 110, result)) << "road says banker, final says player";
  EXPECT_EQ(tracker.ledger.blocked, "record-conflict");
  EXPECT_EQ(tracker.targetIndex, 1);
}

// Status 102 for the round under way sets cancelled-round. Later messages still extend the road,
// but the block is not cleared within this generation.
TEST_F(T9PassiveShoeTrackerTest, CancelledRoundBlocksTheGenerationButTheRoadGoesOn) {
  ASSERT_TRUE(feed({"banker"}, 6001, 101));
  ASSERT_TRUE(feed({"banker"}, 6001, 102));
  EXPECT_EQ(tracker.ledger.blocked, "cancelled-round");
  ASSERT_TRUE(feed({"banker", "player"}, 6002, 101));
  EXPECT_EQ(tracker.ledger.road.size(), 2u);
  EXPECT_EQ(tracker.ledger.blocked, "cancelled-round");
}

// Each round is fed first with the road as it stood, then with its winner appended and its final.
// Every row therefore reconciles, and the ledger is complete before the shuffle.
TEST_F(T9PassiveShoeTrackerTest, ShuffleAfterAReconciledFinalClosesTheShoe) {
  const auto rows = fixtures::dealtRows(3, 5, 8001);
  Road road;
  for (const auto& row : rows) {
    ASSERT_TRUE(feed(road, std::stoll(row.roundId), 101));
    road.push_back(row.result.winner);
    ASSERT_TRUE(feed(road, std::stoll(row.roundId), 110, row.result));
  }
  ASSERT_TRUE(tracker.ledger.complete());
  const auto shoe = tracker.ledger;

  // Status 104 with an empty road after a complete ledger copies the ledger into completed,
  // stamped with this message's time and its completion basis. It then starts a new generation
  // with an empty road, status 104 and shuffleObserved set.
  ASSERT_TRUE(feed({}, 8003, 104));
  ASSERT_TRUE(tracker.completed);
  EXPECT_EQ(tracker.completed->finishedAt, now_);
  EXPECT_EQ(tracker.completed->completionBasis, "observed-shuffle-after-reconciled-final");
  EXPECT_EQ(tracker.completed->rows, shoe.rows);
  EXPECT_TRUE(tracker.completed->auditValid());
  EXPECT_NE(tracker.ledger.generation, shoe.generation);
  EXPECT_TRUE(tracker.ledger.shuffleObserved);
  EXPECT_EQ(tracker.ledger.status, 104);
  EXPECT_TRUE(tracker.ledger.road.empty());

  const auto generation = tracker.ledger.generation;
  ASSERT_TRUE(feed({}, 8003, 104));
  EXPECT_EQ(tracker.ledger.generation, generation) << "a second shuffle message starts nothing";
}

// Going from three road entries to one means the road reset without a shuffle message. A new
// generation begins, but the old ledger is not kept as completed, and shuffleObserved stays false.
TEST_F(T9PassiveShoeTrackerTest, AShrinkingRoadStartsANewShoeWithoutClosingTheOld) {
  ASSERT_TRUE(feed({"banker", "player", "banker"}, 6003, 101));
  const auto generation = tracker.ledger.generation;
  ASSERT_TRUE(feed({"player"}, 6004, 101));
  EXPECT_NE(tracker.ledger.generation, generation);
  EXPECT_FALSE(tracker.completed);
  EXPECT_EQ(tracker.ledger.road, Road{"player"});
  EXPECT_FALSE(tracker.ledger.shuffleObserved);
}

// Without a generation maker the tracker names each generation pool- followed by 36 characters, 41
// in all. The name passes isGeneration and differs between two trackers.
TEST(T9PassiveShoeTracker, DefaultGenerationsArePoolUuids) {
  const T9PassiveShoeTracker tracker(3);
  EXPECT_EQ(tracker.ledger.generation.rfind("pool-", 0), 0u);
  EXPECT_EQ(tracker.ledger.generation.size(), 41u);
  EXPECT_TRUE(T9Identifiers::isGeneration(tracker.ledger.generation));
  EXPECT_NE(T9PassiveShoeTracker(3).ledger.generation, tracker.ledger.generation);
}

}  // namespace
}  // namespace jix::baccarat
