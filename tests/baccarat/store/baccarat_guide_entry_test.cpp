/*
 * Tests for one guide entry, a hint locked for a table and round. The parameterised suite starts
 * from a valid open hint and changes one field per case to find each validity bound. Further tests
 * check the text that compares the hint with the result and the settlement fields that `sameHint`
 * ignores. The JSON tests check which keys are left out and which `fromJson` requires.
 */
#include "baccarat/store/baccarat_guide_entry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

namespace json = platform::json;

// Lock time in epoch milliseconds, the base for each source and settlement time in these cases.
constexpr std::int64_t kLockedAt = 1'700'000'000'000;

// A valid open hint for table 12, round 9: a banker side, no stake, hash or settlement, and a
// source time 1000 ms before the lock.
BaccaratGuideEntry openHint() {
  BaccaratGuideEntry entry;
  entry.tableID = 12;
  entry.roundID = "9";
  entry.strategy = "自動牌型";
  entry.side = "banker";
  entry.reason = "長龍";
  entry.lockedAt = kLockedAt;
  entry.sourceAt = kLockedAt - 1'000;
  return entry;
}

// One validity case: a test name, the change to make to the open hint, and whether the result must
// still be valid.
struct ValidityCase {
  const char* name;
  std::function<void(BaccaratGuideEntry&)> change;
  bool valid;

  // Makes gtest print a failing case by its name instead of by its bytes.
  friend void PrintTo(const ValidityCase& row, std::ostream* out) { *out << row.name; }
};

class GuideEntryValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(GuideEntryValidity, ChecksEveryRule) {
  BaccaratGuideEntry entry = openHint();
  // Each case changes only the fields it names, so a failure points at one rule.
  GetParam().change(entry);
  EXPECT_EQ(entry.valid(), GetParam().valid);
}

// The bounds found: a table from 1 to 999999; a round that is not all zeros and has no colon; a
// banker side; a strategy of 1 to 100 bytes; a UTF-8 reason of at most 1200 bytes. The strategy
// bound counts bytes, not characters: 99 × 'a' plus the 2-byte é makes 101.
INSTANTIATE_TEST_SUITE_P(
    Rules, GuideEntryValidity,
    testing::Values(ValidityCase{"open", [](auto&) {}, true},
                    ValidityCase{"tableZero", [](auto& e) { e.tableID = 0; }, false},
                    ValidityCase{"tableMax", [](auto& e) { e.tableID = 999'999; }, true},
                    ValidityCase{"tableAboveMax", [](auto& e) { e.tableID = 1'000'000; }, false},
                    ValidityCase{"zeroRound", [](auto& e) { e.roundID = "0"; }, false},
                    ValidityCase{"zerosOnlyRound", [](auto& e) { e.roundID = std::string(18, '0'); }, false},
                    ValidityCase{"leadingZeroRound", [](auto& e) { e.roundID = "0001"; }, true},
                    ValidityCase{"dgRound", [](auto& e) { e.roundID = "000000000000R1"; }, true},
                    ValidityCase{"mtRound", [](auto& e) { e.roundID = "ABCDEFGHIJ0123456789"; }, true},
                    ValidityCase{"roundWithColon", [](auto& e) { e.roundID = "9:1"; }, false},
                    ValidityCase{"tieSide", [](auto& e) { e.side = "tie"; }, false},
                    ValidityCase{"emptyStrategy", [](auto& e) { e.strategy.clear(); }, false},
                    ValidityCase{"strategyOf100Bytes", [](auto& e) { e.strategy = std::string(100, 'a'); }, true},
                    ValidityCase{"strategyOf101Bytes", [](auto& e) { e.strategy = std::string(99, 'a') + "\u00e9"; },
                                 false},
                    ValidityCase{"reasonOf1200Bytes", [](auto& e) { e.reason = std::string(1'200, 'a'); }, true},
                    ValidityCase{"reasonOf1201Bytes", [](auto& e) { e.reason = std::string(1'201, 'a'); }, false},
                    ValidityCase{"reasonNotUtf8", [](auto& e) { e.reason = "\xff"; }, false},
                    ValidityCase{"source15000Before", [](auto& e) { e.sourceAt = kLockedAt - 15'000; }, true},
                    ValidityCase{"source15001Before", [](auto& e) { e.sourceAt = kLockedAt - 15'001; }, false},
                    ValidityCase{"sourceAfterLock", [](auto& e) { e.sourceAt = kLockedAt + 1; }, false},
                    ValidityCase{"sourceZero",
                                 [](auto& e) {
                                   // The lock moves to 1 so that a source time of 0 is only 1 ms
                                   // early, well inside the window; zero is still refused.
                                   e.lockedAt = 1;
                                   e.sourceAt = 0;
                                 },
                                 false},
                    ValidityCase{"stakeZero", [](auto& e) { e.stakeCents = 0; }, false},
                    ValidityCase{"stakeLargest", [](auto& e) { e.stakeCents = 999'999'999'999; }, true},
                    ValidityCase{"hashOf64", [](auto& e) { e.inputHash = std::string(64, 'a'); }, true},
                    ValidityCase{"hashUpperCase", [](auto& e) { e.inputHash = std::string(64, 'A'); }, false},
                    ValidityCase{"hashOf63", [](auto& e) { e.inputHash = std::string(63, 'a'); }, false},
                    ValidityCase{"settledTie",
                                 [](auto& e) {
                                   // A tie is a valid winner even though it is no valid side, as
                                   // long as its settlement time is at or after the lock.
                                   e.winner = "tie";
                                   e.settledAt = kLockedAt;
                                 },
                                 true},
                    ValidityCase{"winnerWithoutTime", [](auto& e) { e.winner = "banker"; }, false},
                    ValidityCase{"timeWithoutWinner", [](auto& e) { e.settledAt = kLockedAt; }, false},
                    ValidityCase{"settledBeforeLock",
                                 [](auto& e) {
                                   e.winner = "banker";
                                   e.settledAt = kLockedAt - 1;
                                 },
                                 false},
                    ValidityCase{"cancelledIsNoGuideResult",
                                 [](auto& e) {
                                   // Cancelled rounds are no guide result, so a cancelled winner
                                   // is refused even with a time.
                                   e.winner = "cancelled";
                                   e.settledAt = kLockedAt;
                                 },
                                 false},
                    ValidityCase{"conflictUnconstrained", [](auto& e) { e.conflict = true; }, true}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

// The comparison text moves from waiting, to matching or not matching the banker side, to tie, and
// a conflict overrides every winner.
TEST(GuideEntry, ComparesTheHintWithTheResult) {
  BaccaratGuideEntry entry = openHint();
  EXPECT_EQ(entry.comparison(), "等待開牌核對");
  entry.winner = "banker";
  EXPECT_EQ(entry.comparison(), "提示方向符合");
  entry.winner = "player";
  EXPECT_EQ(entry.comparison(), "提示方向未符");
  entry.winner = "tie";
  EXPECT_EQ(entry.comparison(), "和局");
  entry.conflict = true;
  EXPECT_EQ(entry.comparison(), "資料衝突・待核對");
}

// `sameHint` ignores the winner, the settlement time and the conflict flag, but any hint field
// such as the stake or the reason tells two hints apart.
TEST(GuideEntry, SameHintIgnoresOnlyTheSettlement) {
  const BaccaratGuideEntry hint = openHint();
  BaccaratGuideEntry settled = hint;
  settled.winner = "player";
  settled.settledAt = kLockedAt + 1;
  settled.conflict = true;
  EXPECT_TRUE(hint.sameHint(settled));

  BaccaratGuideEntry withStake = hint;
  withStake.stakeCents = 100;
  EXPECT_FALSE(hint.sameHint(withStake));
  BaccaratGuideEntry otherReason = hint;
  otherReason.reason = "單跳";
  EXPECT_FALSE(hint.sameHint(otherReason));
  // The id joins the table and the round with a colon, so a colon inside a round would make two
  // ids alike; the validity cases refuse it.
  EXPECT_EQ(hint.id(), "12:9");
}

TEST(GuideEntryJson, LeavesOutAbsentOptionalsAndRequiresTheRest) {
  BaccaratGuideEntry entry = openHint();
  json::Value encoded = entry.toJson();
  // Unset optional fields are left out of the JSON entirely, not written as null.
  for (const char* key : {"stakeCents", "inputHash", "winner", "settledAt"}) {
    EXPECT_FALSE(encoded.contains(key)) << key;
  }
  // The open hint comes back equal after a round trip, and so does one with every optional set.
  EXPECT_EQ(BaccaratGuideEntry::fromJson(encoded), entry);

  entry.stakeCents = 1'000;
  entry.inputHash = std::string(64, 'f');
  entry.winner = "banker";
  entry.settledAt = kLockedAt + 5;
  EXPECT_EQ(BaccaratGuideEntry::fromJson(entry.toJson()), entry);

  json::Value missingConflict = encoded;
  missingConflict.erase("conflict");
  // A missing required key and a table given as text each throw a decode error rather than giving
  // a default.
  EXPECT_THROW((void)BaccaratGuideEntry::fromJson(missingConflict), json::DecodeError);
  json::Value textTable = encoded;
  textTable["tableID"] = "12";
  EXPECT_THROW((void)BaccaratGuideEntry::fromJson(textTable), json::DecodeError);
  json::Value nullStake = encoded;
  // A stake written as JSON null decodes as absent, the same as a stake that is left out.
  nullStake["stakeCents"] = nullptr;
  EXPECT_FALSE(BaccaratGuideEntry::fromJson(nullStake).stakeCents.has_value());
}

}  // namespace
}  // namespace jix::baccarat
