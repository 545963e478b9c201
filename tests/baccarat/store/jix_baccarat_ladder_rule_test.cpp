/*
 * Checks the ladder rule enum and its next step function. Every rule's raw value must map back to
 * the same rule and carry a nonempty note, and only the raw title is accepted by fromRawValue.
 * next takes the rule, current level, stage count, winner and the side that was bet, and returns
 * the new stage with a stop flag; the table fixes each case, including the guards for zero stages
 * and a level outside the ladder.
 */
#include "baccarat/store/jix_baccarat_ladder_rule.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

TEST(JixBaccaratLadderRule, RoundTripsItsTitles) {
  for (const JixBaccaratLadderRule rule : platform::allCases<JixBaccaratLadderRule>()) {
    EXPECT_EQ(platform::fromRawValue<JixBaccaratLadderRule>(platform::rawValue(rule)), rule);
    EXPECT_FALSE(note(rule).empty());
  }
  EXPECT_EQ(platform::rawValue(JixBaccaratLadderRule::winUpLossReset), "贏升一階・輸回首階");
  // The enum's identifier spelling is not accepted as a raw value.
  EXPECT_FALSE(platform::fromRawValue<JixBaccaratLadderRule>("winUpLossReset"));
}

struct StepCase {
  const char* name;
  JixBaccaratLadderRule rule;
  std::int64_t level;
  std::int64_t count;
  std::string winner;
  JixBaccaratLadderStep expected;

  friend void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }
};

class LadderNext : public testing::TestWithParam<StepCase> {};

TEST_P(LadderNext, MovesTheStage) {
  const StepCase& row = GetParam();
  // The bet side is always banker, so banker is the win, player the loss, and tie and cancelled
  // neither.
  EXPECT_EQ(next(row.rule, row.level, row.count, row.winner, "banker"), row.expected);
}

constexpr auto kUp = JixBaccaratLadderRule::winUpLossReset;
constexpr auto kDown = JixBaccaratLadderRule::lossUpWinDown;

// Example: kUp at level 3 of 4 on a win wraps to 0. The winner is matched exactly, so Banker
// counts as a loss. A stage count of 0 returns stop at level 0 rather than dividing, and level 7
// of 4 returns stop with the level kept.
INSTANTIATE_TEST_SUITE_P(Table, LadderNext,
                         testing::Values(StepCase{"upWinAtTopWrapsToFirst", kUp, 3, 4, "banker", {0, false}},
                                         StepCase{"upWinClimbs", kUp, 1, 4, "banker", {2, false}},
                                         StepCase{"upLossResets", kUp, 2, 4, "player", {0, false}},
                                         StepCase{"upTieKeeps", kUp, 2, 4, "tie", {2, false}},
                                         StepCase{"upCancelledKeeps", kUp, 2, 4, "cancelled", {2, false}},
                                         StepCase{"upAnyOtherWinnerLoses", kUp, 2, 4, "Banker", {0, false}},
                                         StepCase{"upSingleStageWinStays", kUp, 0, 1, "banker", {0, false}},
                                         StepCase{"downLossAtTopStops", kDown, 3, 4, "player", {3, true}},
                                         StepCase{"downLossClimbs", kDown, 2, 4, "player", {3, false}},
                                         StepCase{"downWinAtFirstStays", kDown, 0, 4, "banker", {0, false}},
                                         StepCase{"downWinDescends", kDown, 3, 4, "banker", {2, false}},
                                         StepCase{"downCancelledKeeps", kDown, 1, 4, "cancelled", {1, false}},
                                         StepCase{"downTieAtTopKeeps", kDown, 3, 4, "tie", {3, false}},
                                         StepCase{"downSingleStageLossStops", kDown, 0, 1, "player", {0, true}},
                                         StepCase{"noStagesStopsInsteadOfDividing", kUp, 0, 0, "banker", {0, true}},
                                         StepCase{"stageOutsideTheLadderStops", kDown, 7, 4, "player", {7, true}}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jix::baccarat
