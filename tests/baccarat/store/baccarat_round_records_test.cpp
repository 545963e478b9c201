/*
 * Checks BaccaratRoundRecords, which holds round records together with a keyed lookup and
 * per-table lists that it updates on each change instead of rebuilding them from a scan. Rounds
 * enter through remember, with a table, a round id and an observation time. adopt replaces the
 * held set from a list, withdraw removes one round, clear empties the store, and the store holds
 * at most kMaxRecords entries. Each test drives these calls and compares record(key) and
 * tableRecords(table) with what a linear scan of records() finds, including after a copy, at the
 * cap and with one round listed twice.
 */
#include "baccarat/store/baccarat_round_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "baccarat/model/baccarat_round_key.hpp"

namespace jix::baccarat {
namespace {

// A fixed base time; the tests order rounds by offsets from it, so only the differences matter.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Two results with opposite winners, so a lookup that returns the wrong one of two records shows
// up in the winner field.
T9BaccaratResult banker() { return {{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"}; }
T9BaccaratResult player() { return {{"C4", "C5"}, {"C2", "C3"}, 9, 5, "player"}; }

// The lookup is kept between calls, so every change of the records must show in the next one,
// including changes made after a lookup has already been answered.
TEST(RoundRecordsLookup, FollowsEveryChangeAfterALookup) {
  BaccaratRoundRecords records;
  // Keys are written here as the table id, a colon and the round id. An empty store answers null.
  EXPECT_EQ(records.record("7:100"), nullptr);

  records.remember(banker(), 7, "100", kNow, kNow);
  const T9BaccaratRound* remembered = records.record("7:100");
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(remembered->result.winner, "banker");

  // An earlier round inserted before it moves it within the records.
  records.remember(player(), 8, "200", kNow - 10, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->roundID, "100");
  ASSERT_NE(records.record("8:200"), nullptr);
  EXPECT_EQ(records.record("8:200")->result.winner, "player");

  // Withdrawing the first record moves the remaining one back. The lookup must still find 7:100
  // and no longer find 8:200.
  records.withdraw(8, "200");
  EXPECT_EQ(records.record("8:200"), nullptr);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->tableID, 7);

  // adopt replaces the held records with the given list, so 7:100, which was remembered before,
  // must no longer be found.
  records.adopt({T9BaccaratRound{9, "300", player(), kNow}}, std::vector<std::string>{}, false, kNow);
  EXPECT_EQ(records.record("7:100"), nullptr);
  ASSERT_NE(records.record("9:300"), nullptr);
  EXPECT_EQ(records.record("9:300")->result.winner, "player");

  // clear must empty the lookup as well as the records.
  records.clear();
  EXPECT_EQ(records.record("9:300"), nullptr);
}

// Fills the store to exactly kMaxRecords with times kNow, kNow+1 and so on, then adds one much
// later round. The oldest, 1:10000, is dropped and the next, 1:10001, stays.
TEST(RoundRecordsLookup, DropsRecordsBeyondTheCap) {
  BaccaratRoundRecords records;
  for (std::size_t index = 0; index < BaccaratRoundRecords::kMaxRecords; ++index) {
    records.remember(banker(), 1, std::to_string(10'000 + index), kNow + static_cast<std::int64_t>(index), kNow);
  }
  ASSERT_NE(records.record("1:10000"), nullptr);
  records.remember(player(), 2, "1", kNow + 100'000, kNow);
  EXPECT_EQ(records.record("1:10000"), nullptr);
  ASSERT_NE(records.record("1:10001"), nullptr);
  ASSERT_NE(records.record("2:1"), nullptr);
  EXPECT_EQ(records.record("2:1")->result.winner, "player");
}

// The copy must answer with pointers into its own records. After the original is cleared, the copy
// still finds the round, at the copy's first record.
TEST(RoundRecordsLookup, AnswersForACopyFromItsOwnRecords) {
  BaccaratRoundRecords records;
  records.remember(banker(), 7, "100", kNow, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  const BaccaratRoundRecords copy = records;
  records.clear();
  const T9BaccaratRound* copied = copy.record("7:100");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied, &copy.records().front());
}

// Two records share the key 7:100. The lookup must return the one listed first, the banker one at
// kNow, not the later player one.
TEST(RoundRecordsLookup, AnswersTheEarliestOfTwoRecordsOfOneRound) {
  BaccaratRoundRecords records;
  records.adopt({T9BaccaratRound{7, "100", banker(), kNow}, T9BaccaratRound{7, "100", player(), kNow + 1}},
                std::vector<std::string>{}, false, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->result.winner, "banker");
}

// Each table's list is kept in step with the records instead of being scanned from them, so after
// every kind of change it must hold exactly what a scan would find, in the same order.
// The lookup follows rounds recorded after it was built, at the cap and with a key the file held
// twice, instead of being built again: each answer must still be the first record a scan finds.
TEST(RoundRecordsLookup, KeptInStepAsRoundsArriveAtTheCapEqualsAScan) {
  using Round = std::pair<std::int64_t, std::string>;
  // Reference answer: the first record in records() order with the matching table and round, or
  // null.
  const auto scan = [](const BaccaratRoundRecords& records, const Round& round) -> const T9BaccaratRound* {
    const auto found = std::find_if(records.records().begin(), records.records().end(), [&](const auto& record) {
      return record.tableID == round.first && record.roundID == round.second;
    });
    return found == records.records().end() ? nullptr : &*found;
  };
  const auto lookup = [](const BaccaratRoundRecords& records, const Round& round) {
    return records.record(BaccaratRoundKey::make(round.first, round.second));
  };
  BaccaratRoundRecords records;
  // The file holds 3:dup first and last with 39 table-1 rounds between them, so the duplicate key
  // has two records 40 apart in time.
  std::vector<T9BaccaratRound> file;
  file.push_back(T9BaccaratRound{3, "dup", banker(), kNow});
  for (std::int64_t index = 1; index < 40; ++index) {
    file.push_back(T9BaccaratRound{1, std::to_string(index), banker(), kNow + index});
  }
  file.push_back(T9BaccaratRound{3, "dup", player(), kNow + 40});
  records.adopt(file, std::vector<std::string>{}, false, kNow);
  // The tracked rounds start with the duplicate and the oldest and newest table-1 rounds, all of
  // which the cap later pushes out.
  std::vector<Round> rounds = {{3, "dup"}, {1, "1"}, {1, "39"}};
  // kMaxRecords + 60 new rounds overrun the cap, so every adopted round and the earliest new ones
  // drop out while each insertion is checked.
  for (std::int64_t index = 0; index < static_cast<std::int64_t>(BaccaratRoundRecords::kMaxRecords) + 60; ++index) {
    // Every hundredth round comes late, observed before rounds already recorded.
    const std::int64_t at = index % 100 == 99 ? kNow + 100 + index - 5 : kNow + 100 + index;
    // Tables cycle through 2 to 6 and winners alternate, so the inserts are spread over several
    // tables.
    records.remember(index % 2 == 0 ? banker() : player(), 2 + index % 5, std::to_string(index), at, kNow);
    rounds.emplace_back(2 + index % 5, std::to_string(index));
    // Pointers are compared, so the lookup must give the very record a scan finds, or null in both
    // once the round is dropped.
    for (const Round& round : {rounds.front(), rounds[1], rounds.back()}) {
      ASSERT_EQ(lookup(records, round), scan(records, round)) << round.first << ":" << round.second;
    }
  }
  // A final sweep over every seventh tracked round covers both dropped rounds and rounds still
  // held.
  for (std::size_t at = 0; at < rounds.size(); at += 7) {
    ASSERT_EQ(lookup(records, rounds[at]), scan(records, rounds[at])) << rounds[at].first << ":" << rounds[at].second;
  }
}

// Applies each change in turn to one store. After each change it compares tableRecords for tables
// 1 to 4 with that table's records copied out of records() in order.
TEST(RoundRecordsTables, EachTablesListEqualsAScanOfTheRecordsAfterEveryChange) {
  struct Step {
    const char* name;
    std::function<void(BaccaratRoundRecords&)> apply;
  };
  const std::vector<Step> steps{
      {"rounds of three tables in time order",
       [](auto& records) {
         // Six rounds at kNow to kNow+5, two each for tables 1, 2 and 3.
         for (int i = 0; i < 6; ++i) records.remember(banker(), 1 + i % 3, std::to_string(100 + i), kNow + i, kNow);
       }},
      {"an earlier round goes before the later ones",
       [](auto& records) { records.remember(player(), 2, "90", kNow - 5, kNow); }},
      {"an equal observation time goes after the rounds already held",
       [](auto& records) {
         // These share time kNow+3 with round 103. They must go after it, and after each other in
         // call order.
         records.remember(player(), 1, "110", kNow + 3, kNow);
         records.remember(banker(), 2, "111", kNow + 3, kNow);
       }},
      {"a withdrawn round", [](auto& records) { records.withdraw(1, "103"); }},
      {"the last round of a table withdrawn", [](auto& records) { records.withdraw(2, "90"); }},
      {"a file's records adopted",
       [](auto& records) {
         // The adopted list replaces everything, so tables 3 and 4 get rounds and tables 1 and 2
         // become empty.
         records.adopt({T9BaccaratRound{3, "7", banker(), kNow - 9}, T9BaccaratRound{4, "8", player(), kNow - 9},
                        T9BaccaratRound{3, "9", player(), kNow}},
                       std::vector<std::string>{}, false, kNow);
       }},
      {"past the cap the oldest go, from several tables",
       [](auto& records) {
         // Two new rounds per time step over tables 1 to 4, kMaxRecords + 2 in all. The three
         // adopted rounds at kNow-9 and kNow drop out, as do the two new ones at kNow+10, so
         // several tables lose records at once.
         for (std::size_t i = 0; i < BaccaratRoundRecords::kMaxRecords + 2; ++i) {
           records.remember(i % 5 == 0 ? player() : banker(), 1 + static_cast<std::int64_t>(i % 4),
                            std::to_string(1'000 + i), kNow + 10 + static_cast<std::int64_t>(i / 2), kNow);
         }
       }},
      {"an early round at the cap drops itself", [](auto& records) { records.remember(player(), 4, "1", 1, kNow); }},
      {"cleared", [](auto& records) { records.clear(); }},
  };
  BaccaratRoundRecords records;
  for (const auto& step : steps) {
    step.apply(records);
    for (std::int64_t table = 1; table <= 4; ++table) {
      std::vector<T9BaccaratRound> scanned;
      std::copy_if(records.records().begin(), records.records().end(), std::back_inserter(scanned),
                   [table](const T9BaccaratRound& record) { return record.tableID == table; });
      // The returned range is copied into a vector so it compares element by element, in order,
      // with the scan.
      const auto listed = records.tableRecords(table);
      EXPECT_EQ(std::vector<T9BaccaratRound>(listed.begin(), listed.end()), scanned)
          << step.name << ", table " << table;
    }
  }
}

}  // namespace
}  // namespace jix::baccarat
