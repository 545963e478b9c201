/*
 * Tests for the guide journal, a list of guide entries keyed by table and round, capped at 1000.
 * `lock` adds a round's first valid, open hint. `settle` and `markConflict` later change the entry
 * by its key. `merge` folds in another journal, such as a copy from disk, and keeps the newest
 * 1000 sorted by lock time. `encode` and `decode` give the file form, with a size limit.
 */
#include "baccarat/store/baccarat_guide_journal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

constexpr std::int64_t kLockedAt = 1'700'000'000'000;

// A valid open hint whose source time equals its lock time, well inside the 15000 ms window.
BaccaratGuideEntry hint(std::int64_t table, std::string round, std::int64_t lockedAt = kLockedAt,
                        std::string side = "banker") {
  BaccaratGuideEntry entry;
  entry.tableID = table;
  entry.roundID = std::move(round);
  entry.strategy = "跟長龍";
  entry.side = std::move(side);
  entry.reason = "牌路出現連續至少三局同方後，觀察延續。";
  entry.lockedAt = lockedAt;
  entry.sourceAt = lockedAt;
  return entry;
}

// The journal's ids in stored order, for checking how merge sorts the entries.
std::vector<std::string> keys(const BaccaratGuideJournal& journal) {
  std::vector<std::string> result;
  for (const BaccaratGuideEntry& entry : journal.entries) {
    result.push_back(entry.id());
  }
  return result;
}

// ---- Locking ----

TEST(GuideJournalLock, KeepsTheFirstHintOfARound) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  // A second hint for the same round is refused even with a later time and the other side; the
  // first banker hint stays.
  EXPECT_FALSE(journal.lock(hint(12, "9", kLockedAt + 1, "player")));
  ASSERT_EQ(journal.entries.size(), 1U);
  EXPECT_EQ(journal.entries.front().side, "banker");
  EXPECT_TRUE(journal.valid());
}

TEST(GuideJournalLock, RefusesInvalidSettledAndConflictingHints) {
  BaccaratGuideJournal journal;
  BaccaratGuideEntry stale = hint(1, "5");
  // Lock applies the entry's own validity, so the 15001 ms source gap is refused and 15000 ms is
  // taken.
  stale.sourceAt = stale.lockedAt - 15'001;
  EXPECT_FALSE(journal.lock(stale));
  stale.sourceAt = stale.lockedAt - 15'000;
  EXPECT_TRUE(journal.lock(stale));

  BaccaratGuideEntry settled = hint(1, "6");
  settled.winner = "banker";
  settled.settledAt = settled.lockedAt;
  // Only open hints are locked: a settled entry or one already in conflict is refused, so just the
  // 1:5 entry remains.
  EXPECT_FALSE(journal.lock(settled));
  BaccaratGuideEntry conflicting = hint(1, "7");
  conflicting.conflict = true;
  EXPECT_FALSE(journal.lock(conflicting));
  EXPECT_EQ(journal.entries.size(), 1U);
}

TEST(GuideJournalLock, DropsTheOldestBeyondOneThousand) {
  BaccaratGuideJournal journal;
  // Lock times rise with the round, so round 1 is the oldest when the 1001st entry arrives.
  for (int round = 1; round <= 1'000; ++round) {
    ASSERT_TRUE(journal.lock(hint(3, std::to_string(round), kLockedAt + round)));
  }
  ASSERT_TRUE(journal.lock(hint(3, "1001", kLockedAt + 1'001)));
  ASSERT_EQ(journal.entries.size(), 1'000U);
  // The cap drops from the front, which leaves rounds 2 to 1001.
  EXPECT_EQ(journal.entries.front().roundID, "2");
  EXPECT_EQ(journal.entries.back().roundID, "1001");
  // The dropped round is no longer known, so it can be hinted again.
  EXPECT_TRUE(journal.lock(hint(3, "1", kLockedAt + 1'002)));
}

// ---- Settling and conflicts ----

TEST(GuideJournalSettle, AppliesAResultObservedAfterTheLockOnly) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  // Refused: a result before the lock, a cancelled round, and a round that was never locked; none
  // of them sets a winner.
  EXPECT_FALSE(journal.settle(12, "9", "banker", kLockedAt - 1));
  EXPECT_FALSE(journal.settle(12, "9", "cancelled", kLockedAt));
  EXPECT_FALSE(journal.settle(12, "10", "banker", kLockedAt));
  EXPECT_FALSE(journal.entries.front().winner.has_value());

  // A tie at exactly the lock time is taken, which makes the entry compare as a tie.
  ASSERT_TRUE(journal.settle(12, "9", "tie", kLockedAt));
  EXPECT_EQ(journal.entries.front().winner, "tie");
  EXPECT_EQ(journal.entries.front().settledAt, kLockedAt);
  EXPECT_EQ(journal.entries.front().comparison(), "和局");
  EXPECT_TRUE(journal.valid());
}

TEST(GuideJournalSettle, ASecondDifferentResultMarksAConflictAndKeepsTheFirst) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  ASSERT_TRUE(journal.settle(12, "9", "banker", kLockedAt + 10));
  const BaccaratGuideJournal settled = journal;
  // The same winner again returns false and leaves the journal equal to its settled copy, so
  // repeats are harmless.
  EXPECT_FALSE(journal.settle(12, "9", "banker", kLockedAt + 20));
  EXPECT_EQ(journal, settled);

  // A different winner returns true but only sets the conflict flag; the first winner and its time
  // stay.
  ASSERT_TRUE(journal.settle(12, "9", "player", kLockedAt + 20));
  const BaccaratGuideEntry& entry = journal.entries.front();
  EXPECT_TRUE(entry.conflict);
  EXPECT_EQ(entry.winner, "banker");
  EXPECT_EQ(entry.settledAt, kLockedAt + 10);
  EXPECT_EQ(entry.comparison(), "資料衝突・待核對");
  // Once in conflict the entry takes no further result.
  EXPECT_FALSE(journal.settle(12, "9", "tie", kLockedAt + 30));
}

TEST(GuideJournalMarkConflict, MarksOnceByKey) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  // An unknown key returns false, and a second mark of the same key also returns false, since
  // nothing changes.
  EXPECT_FALSE(journal.markConflict("12:10"));
  EXPECT_TRUE(journal.markConflict("12:9"));
  EXPECT_FALSE(journal.markConflict("12:9"));
  // An entry in conflict takes no winner afterwards: the public data of its round disagreed.
  const BaccaratGuideJournal marked = journal;
  EXPECT_FALSE(journal.settle(12, "9", "banker", kLockedAt));
  EXPECT_EQ(journal, marked);
  EXPECT_FALSE(journal.entries.front().winner.has_value());
  EXPECT_EQ(journal.entries.front().comparison(), "資料衝突・待核對");
}

// ---- Merging ----

TEST(GuideJournalMerge, AddsMissingEntriesAndSortsByLockTimeThenKeyAsText) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9", kLockedAt)));
  ASSERT_TRUE(journal.lock(hint(5, "1", kLockedAt + 50)));
  BaccaratGuideJournal disk;
  ASSERT_TRUE(disk.lock(hint(12, "10", kLockedAt)));
  ASSERT_TRUE(disk.lock(hint(7, "3", kLockedAt - 10)));

  EXPECT_TRUE(journal.merge(disk));
  // Sorted by lock time, 7:3 at −10 comes first and 5:1 at +50 last. 12:10 and 12:9 share a time,
  // so their keys compare as text, and "12:10" sorts first because '1' < '9'.
  EXPECT_EQ(keys(journal), (std::vector<std::string>{"7:3", "12:10", "12:9", "5:1"}));
  EXPECT_TRUE(journal.valid());
  // A second merge of the same copy adds nothing and returns false.
  EXPECT_FALSE(journal.merge(disk));
}

TEST(GuideJournalMerge, CarriesASettlementAndTurnsDifferingOnesIntoConflict) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  ASSERT_TRUE(journal.lock(hint(12, "11")));
  ASSERT_TRUE(journal.settle(12, "11", "player", kLockedAt + 5));

  // The copy differs only in its winners: round 9 was open here, and round 11 was already settled
  // as player.
  BaccaratGuideJournal disk = journal;
  disk.entries[0].winner = "banker";
  disk.entries[0].settledAt = kLockedAt + 7;
  disk.entries[1].winner = "banker";
  disk.entries[1].settledAt = kLockedAt + 8;
  ASSERT_TRUE(disk.valid());

  EXPECT_TRUE(journal.merge(disk));
  const BaccaratGuideEntry* nine = &journal.entries[0];
  const BaccaratGuideEntry* eleven = &journal.entries[1];
  // Both entries share a lock time, so the test finds round 9 by its id instead of trusting a
  // position.
  if (nine->roundID != "9") {
    std::swap(nine, eleven);
  }
  // An open entry takes the copy's settlement as it is, with no conflict.
  EXPECT_EQ(nine->winner, "banker");
  EXPECT_EQ(nine->settledAt, kLockedAt + 7);
  EXPECT_FALSE(nine->conflict);
  // A settled entry keeps its own winner when the copy differs, and only gains the conflict flag.
  EXPECT_EQ(eleven->winner, "player");
  EXPECT_TRUE(eleven->conflict);
}

TEST(GuideJournalMerge, MarksADifferentHintOfTheSameRoundAndKeepsOurs) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  BaccaratGuideJournal disk;
  BaccaratGuideEntry otherReason = hint(12, "9");
  otherReason.reason = "至少四局莊閒交替後，觀察下一次跳轉。";
  ASSERT_TRUE(disk.lock(otherReason));

  EXPECT_TRUE(journal.merge(disk));
  ASSERT_EQ(journal.entries.size(), 1U);
  EXPECT_TRUE(journal.entries.front().conflict);
  // The copy's different reason for the same round marks a conflict; the journal keeps its own
  // reason.
  EXPECT_EQ(journal.entries.front().reason, hint(12, "9").reason);
}

TEST(GuideJournalMerge, TakesOverAConflictOfTheSameHint) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  BaccaratGuideJournal disk = journal;
  disk.entries.front().conflict = true;
  EXPECT_TRUE(journal.merge(disk));
  // A conflict in a copy of the very same hint carries over.
  EXPECT_TRUE(journal.entries.front().conflict);
}

TEST(GuideJournalMerge, IgnoresAnInvalidCopy) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  const BaccaratGuideJournal before = journal;

  BaccaratGuideJournal duplicated;
  // Each of these copies fails validity — a repeated key, a version other than 1, a winner without
  // a time — so merge takes nothing from it.
  duplicated.entries = {hint(1, "1"), hint(1, "1", kLockedAt + 1)};
  EXPECT_FALSE(journal.merge(duplicated));
  BaccaratGuideJournal versionTwo;
  versionTwo.version = 2;
  versionTwo.entries = {hint(1, "1")};
  EXPECT_FALSE(journal.merge(versionTwo));
  BaccaratGuideJournal halfSettled;
  BaccaratGuideEntry noTime = hint(1, "1");
  noTime.winner = "banker";
  halfSettled.entries = {noTime};
  EXPECT_FALSE(halfSettled.valid());
  EXPECT_FALSE(journal.merge(halfSettled));
  EXPECT_EQ(journal, before);
}

TEST(GuideJournalMerge, KeepsTheThousandMostRecentlyLocked) {
  BaccaratGuideJournal journal;
  BaccaratGuideJournal disk;
  for (int round = 1; round <= 600; ++round) {
    // Journal entries are locked at even offsets and the copy's at odd ones, 1200 in all across 1
    // to 1200 plus one.
    ASSERT_TRUE(journal.lock(hint(1, std::to_string(round), kLockedAt + 2 * round)));
    ASSERT_TRUE(disk.lock(hint(2, std::to_string(round), kLockedAt + 2 * round + 1)));
  }
  EXPECT_TRUE(journal.merge(disk));
  ASSERT_EQ(journal.entries.size(), 1'000U);
  // The 200 dropped are offsets +2 to +201, rounds 1 to 100 of each side, so journal round 101 at
  // +202 comes first and 2:600 at +1201 comes last.
  EXPECT_EQ(journal.entries.front().lockedAt, kLockedAt + 202);
  EXPECT_EQ(journal.entries.back().id(), "2:600");
}

TEST(GuideJournalMerge, MergingItselfChangesNothing) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  ASSERT_TRUE(journal.lock(hint(12, "10", kLockedAt + 1)));
  // Merging a journal with itself adds nothing and returns false.
  EXPECT_FALSE(journal.merge(journal));
  EXPECT_EQ(journal.entries.size(), 2U);
}

// ---- File form ----

TEST(GuideJournalFile, RoundTripsAndRejectsBrokenContent) {
  BaccaratGuideJournal journal;
  ASSERT_TRUE(journal.lock(hint(12, "9")));
  ASSERT_TRUE(journal.settle(12, "9", "banker", kLockedAt + 3));
  const std::string text = journal.encode();
  // The second argument is the most bytes decode will read; 2000000 leaves ample room here.
  const auto decoded = BaccaratGuideJournal::decode(text, 2'000'000);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, journal);

  // A limit one byte below the text's length refuses it, so the limit allows exactly the encoded
  // size.
  EXPECT_FALSE(BaccaratGuideJournal::decode(text, text.size() - 1).has_value());
  // Without a version, or with entries as an object instead of an array, decoding gives nothing.
  EXPECT_FALSE(BaccaratGuideJournal::decode(R"({"entries":[]})", 100).has_value());
  EXPECT_FALSE(BaccaratGuideJournal::decode(R"({"version":1,"entries":{}})", 100).has_value());
  // An empty entry list at version 1 decodes equal to a default-constructed journal.
  const auto empty = BaccaratGuideJournal::decode(R"({"entries":[],"version":1})", 100);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, BaccaratGuideJournal{});
}

}  // namespace
}  // namespace jix::baccarat
