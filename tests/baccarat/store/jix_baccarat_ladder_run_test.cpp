/*
 * Checks a single ladder run on its own: which field values valid() accepts, which bet counts as
 * pending, and the JSON round trip. validRun builds a ladder-style run with three stages at level
 * 1, holding one bet settled on stage 0 and one open bet on stage 1. Each table row changes one
 * part of a copy and states whether valid() should still hold.
 */
#include "baccarat/store/jix_baccarat_ladder_run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

namespace json = platform::json;

// Both bets are confirmed at or after startedAt 1'000 and their stages stay below the three
// multipliers, so the run as built is valid.
JixBaccaratLadderRun validRun() {
  JixBaccaratLadderRun run;
  run.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  run.config.targetCents = 10'000;
  run.config.maxLossCents = 5'000;
  run.config.fixedCents = 100;
  run.config.riskBPS = 100;
  run.config.stakeStyle = JixBaccaratStakeStyle::ladder;
  run.config.ladderMultipliers = {1, 2, 3};
  run.baselineCents = 100'000;
  run.startedAt = 1'000;
  // The level must stay within 0 to 2 for three multipliers, as the levelAtCount and negativeLevel
  // rows show.
  run.level = 1;
  run.bets = {
      JixBaccaratManualBet{7, "100", "banker", 100, 1'000, 0, std::string("banker"), 1'500, false, std::nullopt},
      JixBaccaratManualBet{7, "101", "player", 200, 2'000, 1, std::nullopt, std::nullopt, false, std::nullopt},
  };
  return run;
}

struct ValidityCase {
  const char* name;
  std::function<void(JixBaccaratLadderRun&)> change;
  bool valid;

  friend void PrintTo(const ValidityCase& row, std::ostream* out) { *out << row.name; }
};

class LadderRunValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(LadderRunValidity, ChecksTheRunAndEveryBet) {
  JixBaccaratLadderRun run = validRun();
  GetParam().change(run);
  EXPECT_EQ(run.valid(), GetParam().valid);
}

// The id must be a hyphenated UUID in either letter case; the plan must be a valid ladder plan;
// every bet must be valid, use the round form of the run's platform, be confirmed no earlier than
// startedAt, stay within the ladder and have a unique round; and 1'001 bets are too many.
INSTANTIATE_TEST_SUITE_P(
    Fields, LadderRunValidity,
    testing::Values(
        ValidityCase{"asRecorded", [](auto&) {}, true},
        ValidityCase{"upperCaseUuid", [](auto& r) { r.id = "0F8FAD5B-D9CB-469F-A165-70867728950E"; }, true},
        ValidityCase{"idNotAUuid", [](auto& r) { r.id = "run-1"; }, false},
        ValidityCase{"uuidWithoutHyphens", [](auto& r) { r.id = "0f8fad5bd9cb469fa16570867728950e"; }, false},
        ValidityCase{"fixedStylePlan", [](auto& r) { r.config.stakeStyle = JixBaccaratStakeStyle::fixed; }, false},
        ValidityCase{"invalidPlan", [](auto& r) { r.config.riskBPS = 0; }, false},
        ValidityCase{"zeroBaseline", [](auto& r) { r.baselineCents = 0; }, false},
        ValidityCase{"levelAtCount", [](auto& r) { r.level = 3; }, false},
        ValidityCase{"negativeLevel", [](auto& r) { r.level = -1; }, false},
        ValidityCase{"betOfAnotherPlatform", [](auto& r) { r.bets[1].roundID = "123456789012R5"; }, false},
        ValidityCase{"betBeforeStart", [](auto& r) { r.bets[0].confirmedAt = 999; }, false},
        ValidityCase{"betStageAboveTheLadder", [](auto& r) { r.bets[1].level = 3; }, false},
        ValidityCase{"duplicateBet", [](auto& r) { r.bets[1].roundID = "100"; }, false},
        ValidityCase{"invalidBet", [](auto& r) { r.bets[1].side = "tie"; }, false},
        ValidityCase{"tooManyBets",
                     [](auto& r) {
                       // Every bet built here is valid on its own, with a distinct round and a
                       // time after the start, so the only failing rule is the count.
                       r.bets.clear();
                       for (int round = 1; round <= 1'001; ++round) {
                         r.bets.push_back(JixBaccaratManualBet{7, std::to_string(round), "banker", 100, 2'000, 0,
                                                               std::string("banker"), 2'000, false, std::nullopt});
                       }
                     },
                     false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

// pending() returns the first bet still waiting, where waiting means unsettled or settled with the
// conflict flag but not yet closed unverified.
TEST(LadderRun, PendingIsTheFirstOpenOrConflictingBet) {
  JixBaccaratLadderRun run = validRun();
  ASSERT_TRUE(run.pending().has_value());
  EXPECT_EQ(run.pending()->roundID, "101");

  // Settling the open bet with a tie leaves no bet waiting.
  run.bets[1].winner = "tie";
  run.bets[1].settledAt = 3'000;
  EXPECT_FALSE(run.pending().has_value());

  // A conflict flag on the settled first bet makes it pending again, and it is found before any
  // later bet.
  run.bets[0].conflict = true;
  ASSERT_TRUE(run.pending().has_value());
  EXPECT_EQ(run.pending()->roundID, "100");
}

// fromJson(toJson) gives back an equal run, and a missing paused key throws DecodeError, so that
// key is required.
TEST(LadderRunJson, RoundTripsWithItsPlanAndBets) {
  const JixBaccaratLadderRun run = validRun();
  EXPECT_EQ(JixBaccaratLadderRun::fromJson(run.toJson()), run);
  json::Value missingPaused = run.toJson();
  missingPaused.erase("paused");
  EXPECT_THROW((void)JixBaccaratLadderRun::fromJson(missingPaused), json::DecodeError);
}

}  // namespace
}  // namespace jix::baccarat
