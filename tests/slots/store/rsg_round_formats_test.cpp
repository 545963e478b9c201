/*
 * Checks the value types behind the round ledger. A recorded round is valid only within exact
 * amount, serial, game, mode, balance and time limits, and a late final serial merges only into
 * the same spin. A journal entry is judged against a given now, and its stake must hold up to
 * float rounding. The JSON decoder refuses the whole document if any field is wrong, and the
 * history encoder leaves out empty optional parts. Each table walks one rule up to both sides of
 * its edge.
 */
#include "slots/store/rsg_round_formats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jix::slots {
namespace {

using Value = platform::json::Value;

// One valid round that every row edits: 1,000 before less a cost of 100 and a payout of 0 leaves
// 900, and net is payout less cost, −100. With no mode, the game must be one that has a single
// mode.
RsgRecordedRound record() {
  return {.game = "PowerOfThor",
          .version = "4.0.3",
          .serial = "S1",
          .before = 1'000,
          .after = 900,
          .cost = 100,
          .payout = 0,
          .net = -100,
          .startedAt = 10,
          .settledAt = 20};
}

// Each row changes one field of the base record, or a few fields kept consistent with each other.
// So a false verdict comes from the rule the row names and not from a side effect such as a broken
// balance.
TEST(RsgRecordedRound, TheRecordRuleAtEveryEdge) {
  struct Row {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing.
    void (*change)(RsgRecordedRound&);
    bool valid;
  };
  const Row rows[] = {
      {"plain", [](RsgRecordedRound&) {}, true},
      {"cost 0", [](RsgRecordedRound& r) { r.cost = 0, r.after = 1'000, r.net = 0; }, false},
      {"largest amounts",
       [](RsgRecordedRound& r) {
         // 999,999,999,999 is the largest amount accepted, and the row after it shows that
         // 1,000,000,000,000 is refused. Here before equals after and net is 0, so the balance and
         // net rules still hold at the cap.
         r.before = 999'999'999'999, r.cost = 999'999'999'999, r.payout = 999'999'999'999, r.after = r.before,
         r.net = 0;
       },
       true},
      {"amount one over", [](RsgRecordedRound& r) { r.before = 1'000'000'000'000, r.after = r.before - 100; }, false},
      {"negative before", [](RsgRecordedRound& r) { r.before = -100, r.after = -200; }, false},
      {"empty room", [](RsgRecordedRound& r) { r.room = ""; }, false},
      {"serial of 80", [](RsgRecordedRound& r) { r.serial = std::string(80, 'a'); }, true},
      {"serial of 81", [](RsgRecordedRound& r) { r.serial = std::string(81, 'a'); }, false},
      {"empty serial", [](RsgRecordedRound& r) { r.serial = ""; }, false},
      {"serial with a dot", [](RsgRecordedRound& r) { r.serial = "a.b"; }, false},
      {"final serial with a space", [](RsgRecordedRound& r) { r.lastSerial = "a b"; }, false},
      {"mode of a one-mode game", [](RsgRecordedRound& r) { r.mode = "thor"; }, false},
      {"mode thor", [](RsgRecordedRound& r) { r.game = "GodsofWarThorVSSeth", r.version = "4.1.4", r.mode = "thor"; },
       true},
      {"mode Thor", [](RsgRecordedRound& r) { r.game = "GodsofWarThorVSSeth", r.version = "4.1.4", r.mode = "Thor"; },
       false},
      {"version one character off", [](RsgRecordedRound& r) { r.version = "4.0.4"; }, false},
      {"unknown game", [](RsgRecordedRound& r) { r.game = "Other"; }, false},
      {"wrong balance", [](RsgRecordedRound& r) { r.after = 901; }, false},
      {"wrong net", [](RsgRecordedRound& r) { r.net = 100; }, false},
      {"settled when started", [](RsgRecordedRound& r) { r.settledAt = r.startedAt; }, true},
      {"started at 0", [](RsgRecordedRound& r) { r.startedAt = 0; }, false},
  };
  // A fresh base record per row, so changes never add up across rows.
  for (const auto& row : rows) {
    auto candidate = record();
    row.change(candidate);
    EXPECT_EQ(candidate.valid(), row.valid) << row.name;
  }
}

// A final serial may only be added to the same spin, and a record that already has it stays
// unchanged. Another final serial, or any other field that differs, gives no merge.
TEST(RsgRecordedRound, MergesAFinalSerialOnlyIntoTheSameSpin) {
  auto kept = record();
  auto reported = record();
  reported.lastSerial = "F1";
  // The result is an optional-like value, so it is dereferenced only where a merge is expected.
  EXPECT_EQ(kept.mergingFinalSerial(reported)->lastSerial, "F1");
  kept.lastSerial = "F1";
  // The report carries no final serial, so the kept record comes back unchanged rather than
  // refused.
  EXPECT_EQ(kept.mergingFinalSerial(record()), kept);
  reported.lastSerial = "F2";
  EXPECT_FALSE(kept.mergingFinalSerial(reported));
  reported = record();
  reported.payout = 1;
  // Payout 1 makes the report a different round even though its serial matches.
  EXPECT_FALSE(kept.mergingFinalSerial(reported));
}

// A journal entry is valid only against a reference time, here now = 1,000,000 ms.
TEST(RsgIncompleteRound, TheJournalRuleAtEveryEdge) {
  const std::int64_t now = 1'000'000;
  const auto entry = [](std::optional<double> cost, std::int64_t observedAt, std::optional<std::string> reason) {
    return RsgIncompleteRound{
        .game = "PowerOfThor", .version = "4.0.3", .cost = cost, .observedAt = observedAt, .reason = std::move(reason)};
  };
  // observedAt may run at most 6,000 ms ahead of now: 1,006,000 passes and 1,006,001 fails.
  EXPECT_TRUE(entry(1.0, now + 6'000, std::nullopt).valid(now));
  EXPECT_FALSE(entry(1.0, now + 6'001, std::nullopt).valid(now));
  // 0.1 + 0.2 is 0.30000000000000004 as a double, yet it is accepted as a two-decimal stake. The
  // stake rule therefore tolerates float rounding.
  EXPECT_TRUE(entry(0.1 + 0.2, now, std::nullopt).valid(now));
  // 9,999,999,999.99 is the largest accepted stake, and 10,000,000,000.0 in the list below fails.
  EXPECT_TRUE(entry(9'999'999'999.99, now, std::nullopt).valid(now));
  // The refused stakes are a third decimal place, a value below one cent, one over the cap,
  // infinity, NaN, zero and a negative amount.
  for (const double bad :
       {1.005, 0.001, 10'000'000'000.0, std::numeric_limits<double>::infinity(), std::nan(""), 0.0, -1.0}) {
    EXPECT_FALSE(entry(bad, now, std::nullopt).valid(now)) << bad;
  }
  // "interrupted" is a reason a journal entry may carry. Yet the reader may not send it, so the
  // two checks accept different sets of reasons.
  EXPECT_TRUE(entry(1.0, now, "interrupted").valid(now));
  EXPECT_FALSE(isRsgReaderReason("interrupted"));
  EXPECT_FALSE(entry(1.0, now, "other").valid(now));
}

// An entry ties to a record when the game matches and either the serial or the start time matches.
// Here the serials differ (A and B) and only startedAt = 5 links them.
TEST(RsgIncompleteRound, MatchesOnSerialOrOnStart) {
  RsgIncompleteRound entry{.game = "PowerOfThor", .version = "4.0.3", .startedAt = 5, .serial = "A"};
  auto other = record();
  other.serial = "B";
  other.startedAt = 5;
  EXPECT_TRUE(entry.matches(other));
  // An entry with neither serial nor start ties to no record, even in the same game.
  EXPECT_FALSE(RsgIncompleteRound{.game = "PowerOfThor"}.matches(other));
  other.game = "PowerOfThor2";
  // Another game breaks the tie even though the start time still matches.
  EXPECT_FALSE(entry.matches(other));
}

// Decoding either yields a whole record or throws DecodeError. A null optional and an unknown
// extra key are both tolerated.
TEST(RsgFormats, DecodingIsStrictAndAllOrNothing) {
  Value good = Value::parse(R"({"game":"PowerOfThor","version":"4.0.3","serial":"S1","before":1000,"after":900,
      "cost":100,"payout":0,"net":-100,"freeGame":false,"startedAt":10,"settledAt":20,"mode":null,"extra":1})");
  EXPECT_EQ(RsgRecordedRound::fromJson(good), record()) << "null optional and unknown keys are accepted";
  // A double with no fraction still counts as a whole amount, so 100.0 decodes like 100.
  good["cost"] = 100.0;
  EXPECT_NO_THROW((void)RsgRecordedRound::fromJson(good));
  // Each case breaks one field's type: a fractional amount, a boolean sent as a string, a null
  // required serial, and a number sent as a string.
  for (const auto& [key, bad] : std::vector<std::pair<std::string, Value>>{
           {"cost", 5.5}, {"freeGame", "false"}, {"serial", nullptr}, {"before", "1000"}}) {
    auto value = good;
    value[key] = bad;
    EXPECT_THROW((void)RsgRecordedRound::fromJson(value), platform::json::DecodeError) << key;
  }
  auto missing = good;
  missing.erase("net");
  // A required key that is absent throws, just as a wrong type does.
  EXPECT_THROW((void)RsgRecordedRound::fromJson(missing), platform::json::DecodeError);
  auto array = Value::array({good, good});
  // One bad element in the second record makes the whole array fail, so no part of the history is
  // returned.
  array[1]["payout"] = "0";
  EXPECT_THROW((void)RsgHistoryFile::recordsFromJson(array), platform::json::DecodeError);
}

// The history document leaves out empty parts: no review list when no game is listed, no room when
// none is set, and no pending entry when there is none.
TEST(RsgFormats, TheHistoryDocumentListsReviewGamesOnlyWhenThereAreSome) {
  RsgIncompleteRound entry{.game = "PowerOfThor", .version = "4.0.3", .cost = 0.1 + 0.2, .observedAt = 9};
  const auto empty = Value::parse(encodeRsgHistory({record()}, 0, entry, {entry}, {}));
  EXPECT_FALSE(empty.contains("reviewAllGames"));
  EXPECT_FALSE(empty["records"][0].contains("room"));
  const auto document = RsgHistoryFile::fromJson(empty);
  // The pending stake 0.1 + 0.2 is written and read back to the identical double, so the entry
  // compares equal after the round trip.
  EXPECT_EQ(document.pending, entry) << "the stake reads back as the same double";
  EXPECT_EQ(document.records, std::vector<RsgRecordedRound>{record()});
  const auto two = Value::parse(encodeRsgHistory({}, 0, std::nullopt, {}, {"PowerOfThor2", "PowerOfThor"}));
  // The review games are given out of order and come back sorted by name.
  EXPECT_EQ(two["reviewAllGames"], Value::array({"PowerOfThor", "PowerOfThor2"}));
  EXPECT_FALSE(two.contains("pending"));
}

}  // namespace
}  // namespace jix::slots
