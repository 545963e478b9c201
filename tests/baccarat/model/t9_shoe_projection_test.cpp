/*
 * Tests the shoe projection's validity rules and its JSON form. Each validity case starts from a
 * fresh valid projection, applies one change and expects the given verdict, so no case leaks into
 * another. The JSON test checks that absent optionals are left out, that round trips are exact,
 * that an explicit null reads as absent and that a missing required key throws.
 */
#include "baccarat/model/t9_shoe_projection.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baccarat/model/json_round_trip.hpp"
#include "baccarat/model/shoe_fixtures.hpp"

namespace jix::baccarat {
namespace {

// A valid reading projection whose three-entry road matches its record: the record sits at index 2
// with a player win, and road[2] is "player".
T9ShoeProjection projection() {
  return {"gen-00001",
          "1001",
          "reading",
          std::nullopt,
          false,
          {"player", "tie", "player"},
          fixtures::row(2, "1003", fixtures::playerNine()),
          std::nullopt};
}

TEST(T9ShoeProjection, ValidityRulesInOrder) {
  struct Case {
    std::string name;
    std::function<void(T9ShoeProjection&)> change;
    bool valid;
  };
  // Taken together the cases fix these rules: the road holds at most 128 lowercase, non-empty
  // entries; a record's index must be below the road length and its winner must equal the road
  // entry at that index; a blocked state needs a reason, while a reading state may carry one.
  const std::vector<Case> cases{
      {"as built", [](auto&) {}, true},
      {"short generation", [](auto& p) { p.generation = "gen1"; }, false},
      {"uppercase generation", [](auto& p) { p.generation = "Gen-00001"; }, false},
      {"pool generation", [](auto& p) { p.generation = "pool-123e4567-e89b-42d3-a456-426614174000"; }, true},
      {"anchor with a leading zero", [](auto& p) { p.anchor = "01001"; }, false},
      {"unknown state", [](auto& p) { p.state = "done"; }, false},
      {"128 road entries", [](auto& p) { p.road.resize(128, "banker"); }, true},
      {"129 road entries", [](auto& p) { p.road.resize(129, "banker"); }, false},
      {"capitalised entry", [](auto& p) { p.road[0] = "Player"; }, false},
      {"empty entry", [](auto& p) { p.road.push_back(""); }, false},
      {"unknown reason", [](auto& p) { p.reason = "timeout"; }, false},
      {"reading with a reason", [](auto& p) { p.reason = "replay-timeout"; }, true},
      {"blocked without reason", [](auto& p) { p.state = "blocked"; }, false},
      {"blocked with reason",
       [](auto& p) {
         p.state = "blocked";
         p.reason = "cancelled-round";
       },
       true},
      {"record at the road length", [](auto& p) { p.record->index = 3; }, false},
      {"record disagrees with its road entry", [](auto& p) { p.road[2] = "banker"; }, false},
      {"invalid record", [](auto& p) { p.record->roundId = "0"; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy per case ties each verdict to its single change.
    auto p = projection();
    c.change(p);
    EXPECT_EQ(p.valid(), c.valid) << c.name;
  }
}

TEST(T9ShoeProjection, JsonLeavesAbsentValuesOutAndReadsNullAsAbsent) {
  auto p = projection();
  p.anchor.reset();
  const std::string text = p.toJson().dump();
  EXPECT_EQ(text.find("anchor"), std::string::npos);
  EXPECT_EQ(text.find("lastRound"), std::string::npos);
  EXPECT_EQ(fixtures::roundTrip(p), p);
  p.lastRound = true;
  p.reason = "replay-timeout";
  EXPECT_EQ(fixtures::roundTrip(p), p);

  // Starts from the dumped text, which has no anchor key, and writes explicit nulls to check that
  // they decode the same way as absent keys.
  auto withNulls = *platform::json::parse(text, 10'000);
  withNulls["anchor"] = nullptr;
  withNulls["record"] = nullptr;
  const auto decoded = T9ShoeProjection::fromJson(withNulls);
  EXPECT_FALSE(decoded.anchor);
  EXPECT_FALSE(decoded.record);
  // shuffleObserved is required, so dropping it makes decoding throw instead of falling back to a
  // default.
  withNulls.erase("shuffleObserved");
  EXPECT_THROW((void)T9ShoeProjection::fromJson(withNulls), platform::json::DecodeError);
}

}  // namespace
}  // namespace jix::baccarat
