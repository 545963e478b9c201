/*
 * Checks SlotIncompleteRound, the journal entry for an unfinished slot round. It covers which
 * field values make valid(now) accept it, how matches pairs it with a ReaderRecord, how
 * SlotReviewScope widens from one held spin to an unlinked cutoff, and that toJson/fromJson
 * round-trips. Each case starts from the entry() baseline, which is valid at kNow, and changes one
 * thing, so a failure points at the rule that case probes.
 */
#include "slots/store/slot_ledger_journal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "slots/store/slot_ledger_fixtures.hpp"

namespace jix::slots {
namespace {

using test::kNow;

// Baseline entry, valid at kNow: started 1000 ms before it was observed, held for review, with a
// numeric spin id and no reason; every case below bends one field of a copy.
SlotIncompleteRound entry() {
  SlotIncompleteRound round;
  round.game = "sl2602";
  round.version = "v0.0.63";
  round.room = "12";
  round.cost = 1.0;
  round.startedAt = kNow - 1'000;
  round.spinId = "77";
  round.review = true;
  round.observedAt = kNow;
  return round;
}

// Single-field changes with the validity each must give. The rows sit on either side of a limit:
// observation may run 6000 ms ahead of the clock but not 6001, and cost 0.5 and 12.34 pass where
// 0.125, 0 and 1e10 fail.
TEST(SlotLedgerJournalTest, EntryValidityFollowsEachRuleAtItsEdge) {
  struct Row {
    const char* name;
    std::function<void(SlotIncompleteRound&)> bend;
    bool valid;
  };
  const std::vector<Row> rows = {
      {"as built", [](SlotIncompleteRound&) {}, true},
      {"observed exactly 6000 ms ahead", [](SlotIncompleteRound& e) { e.observedAt = kNow + 6'000; }, true},
      {"observed 6001 ms ahead", [](SlotIncompleteRound& e) { e.observedAt = kNow + 6'001; }, false},
      {"observed at 0",
       [](SlotIncompleteRound& e) {
         // The start is cleared too, so this row fails on observedAt alone rather than on a start
         // time later than the observation.
         e.observedAt = 0;
         e.startedAt.reset();
       },
       false},
      {"no room while held", [](SlotIncompleteRound& e) { e.room.reset(); }, true},
      {"no room while open",
       [](SlotIncompleteRound& e) {
         // A missing room is accepted only while the entry is held for review; clearing review as
         // well makes the same entry invalid.
         e.room.reset();
         e.review = false;
       },
       false},
      {"started as observed", [](SlotIncompleteRound& e) { e.startedAt = e.observedAt; }, true},
      {"started after observed", [](SlotIncompleteRound& e) { e.startedAt = e.observedAt + 1; }, false},
      {"cost 0.5", [](SlotIncompleteRound& e) { e.cost = 0.5; }, true},
      {"cost 12.34", [](SlotIncompleteRound& e) { e.cost = 12.34; }, true},
      {"cost 0.125", [](SlotIncompleteRound& e) { e.cost = 0.125; }, false},
      {"cost 0", [](SlotIncompleteRound& e) { e.cost = 0.0; }, false},
      {"negative cost", [](SlotIncompleteRound& e) { e.cost = -1.0; }, false},
      {"cost 1e10", [](SlotIncompleteRound& e) { e.cost = 10'000'000'000.0; }, false},
      {"reason interrupted", [](SlotIncompleteRound& e) { e.reason = "interrupted"; }, true},
      {"reason incomplete", [](SlotIncompleteRound& e) { e.reason = "incomplete"; }, true},
      {"unknown reason", [](SlotIncompleteRound& e) { e.reason = "lost"; }, false},
      {"hex spin for sl2602", [](SlotIncompleteRound& e) { e.spinId = std::string(24, 'a'); }, false},
      {"other version", [](SlotIncompleteRound& e) { e.version = "v0.0.62"; }, false},
  };
  // Each row bends a fresh copy of the baseline, so no change carries into the next row, and the
  // row name labels any mismatch.
  for (const auto& row : rows) {
    auto e = entry();
    row.bend(e);
    EXPECT_EQ(e.valid(kNow), row.valid) << row.name;
  }
}

// A differing spin id still matches when the record started at the entry's start time, but the
// room must agree unless the entry has none.
TEST(SlotLedgerJournalTest, MatchesBySpinOrByStartOnTheSameGameAndMachine) {
  auto e = entry();
  e.spinId = "1";
  // Spin 2 on room "12", starting exactly at the entry's startedAt.
  auto r = test::record(2, *e.startedAt, 0, "12");
  EXPECT_TRUE(e.matches(r)) << "a different spin id still matches by start time";
  r.room = "13";
  EXPECT_FALSE(e.matches(r));
  e.room.reset();
  EXPECT_TRUE(e.matches(r)) << "an entry without room covers every machine";
  e.spinId.reset();
  e.startedAt.reset();
  EXPECT_FALSE(e.matches(r)) << "an entry with neither spin nor start matches nothing";
}

// An entry with a spin id links the scope to that spin on its room. An entry with neither spin nor
// start sets hasUnlinked, and the scope then covers any same-room record started up to 6000 ms
// past the observation at kNow, the same lead valid() allows.
TEST(SlotLedgerJournalTest, ScopeCoversTheHeldSpinOrEverythingUpToAnUnlinkedCutoff) {
  SlotReviewScope linked;
  auto e = entry();
  e.spinId = "5";
  e.startedAt = kNow - 50'000;
  linked.add(e);
  // Start kNow - 1 is later than the entry's start, yet spin 5 on room "12" is covered; the same
  // spin on room "13" is not.
  EXPECT_TRUE(linked.contains(test::record(5, kNow - 1, 0, "12")));
  EXPECT_FALSE(linked.contains(test::record(5, kNow - 1, 0, "13")));
  EXPECT_FALSE(linked.hasUnlinked);

  SlotReviewScope unlinked;
  e.spinId.reset();
  e.startedAt.reset();
  unlinked.add(e);
  EXPECT_TRUE(unlinked.hasUnlinked);
  EXPECT_TRUE(unlinked.contains(test::record(9, kNow + 6'000, 0, "12")));
  EXPECT_FALSE(unlinked.contains(test::record(9, kNow + 6'001, 0, "12")));
  EXPECT_FALSE(unlinked.contains(test::record(9, kNow, 0, "13")));
}

// Absent optionals are left out of the JSON rather than written as null, and reading the JSON back
// gives an equal entry.
TEST(SlotLedgerJournalTest, EntryReadsBackWhatItWritesWithoutAbsentKeys) {
  auto e = entry();
  e.spinId.reset();
  const auto json = e.toJson();
  EXPECT_FALSE(json.contains("spinId"));
  EXPECT_FALSE(json.contains("reason"));
  EXPECT_EQ(SlotIncompleteRound::fromJson(json), e);
}

}  // namespace
}  // namespace jix::slots
