/*
 * Tests for JixDemoTrialPlanParser and JixDemoStopState. The parser turns stake text into cents,
 * checks stage drafts into an all-or-nothing plan with a spend ceiling and a JSON form, and
 * formats cents as money with two decimals. JixDemoStopState tracks a stop request: observe
 * confirms it only for the expected run and only after request, and failed marks the stop as
 * unconfirmed.
 */
#include "strategy/store/jix_demo_trial_plan.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

TEST(JixDemoTrialPlanParser, CentsTable) {
  struct Row {
    const char* text;
    std::optional<std::int64_t> cents;
  };
  // Accepted amounts are plain digits with at most two decimals, from 0.01 to 1000.00. Zero,
  // negatives, a bare leading or trailing point, spaces, commas and three decimals are all
  // rejected. Leading zeros are allowed, so "0005.5" gives 550.
  const Row rows[] = {
      {"0", std::nullopt},
      {"0.01", 1},
      {"2.5", 250},
      {"1000", 100'000},
      {"1000.01", std::nullopt},
      {"9999.99", std::nullopt},
      {"10000", std::nullopt},
      {"1.234", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {" 5", std::nullopt},
      {"1,5", std::nullopt},
      {"0005.5", 550},
      {"-1", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(JixDemoTrialPlanParser::cents(row.text), row.cents) << row.text;
}

TEST(JixDemoTrialPlanParser, BuildIsAllOrNothing) {
  using Drafts = std::vector<JixDemoTrialStageDraft>;
  // An empty list and five stages are both rejected. Each stage needs 1 to 120 rounds, so "0",
  // "121" and blanks fail, while "007" reads as 7.
  EXPECT_FALSE(JixDemoTrialPlanParser::build({}));
  EXPECT_FALSE(JixDemoTrialPlanParser::build(Drafts(5, JixDemoTrialStageDraft("1", "1"))));
  for (const char* rounds : {"0", "121", "1000", " ", ""}) {
    EXPECT_FALSE(JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1", rounds)})) << rounds;
  }
  EXPECT_EQ(JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1", "007")})->stages[0].rounds, 7);
  // The stages 60 and 61 each lie in range alone, yet together they fail, so the combined round
  // count is limited too.
  EXPECT_FALSE(JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1", "60"), JixDemoTrialStageDraft("1", "61")}));
  // The ceiling is stake times rounds: 100'000 × 10 = 1'000'000 cents. One more round at the same
  // stake is rejected.
  const auto cap = JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1000.00", "10")});
  ASSERT_TRUE(cap);
  EXPECT_EQ(cap->maxSpendCents, 1'000'000);
  EXPECT_FALSE(JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1000.00", "11")}));
  // A single bad stake fails the whole plan, even after valid stages.
  EXPECT_FALSE(JixDemoTrialPlanParser::build(
      {JixDemoTrialStageDraft("1", "5"), JixDemoTrialStageDraft("2", "5"), JixDemoTrialStageDraft("x", "5")}));

  const auto plan = JixDemoTrialPlanParser::build({JixDemoTrialStageDraft("1.00", "10")});
  ASSERT_TRUE(plan);
  // demoOnly, approved and stopOnFreeGame are fixed true. maxSpendCents is 100 × 10 = 1000.
  EXPECT_EQ(plan->json(),
            R"({"demoOnly":true,"approved":true,"stages":[{"stakeCents":100,"rounds":10}],"pauseAfterStages":[],)"
            R"("maxSpendCents":1000,"stopOnFreeGame":true})");
  EXPECT_EQ(plan->totalRounds(), 10);
}

TEST(JixDemoTrialPlanParser, MoneyHasTwoDecimals) {
  EXPECT_EQ(JixDemoTrialPlanParser::money(5), "0.05");
  EXPECT_EQ(JixDemoTrialPlanParser::money(12'345), "123.45");
  EXPECT_EQ(JixDemoTrialPlanParser::money(100'000), "1000.00");
}

// A stop is only followed after request. observe ignores other runs and a missing run id, and
// failed without a confirmation leaves the stop unconfirmed.
TEST(JixDemoStopState, FollowsOnlyTheExpectedRunAfterARequest) {
  JixDemoStopState state;
  EXPECT_FALSE(state.observe(std::string("run"), "run", "stopped", true));
  EXPECT_FALSE(state.requested());
  state.request();
  EXPECT_EQ(state.message(), "正在確認停止");
  EXPECT_FALSE(state.observe(std::string("other"), "run", "stopped", true));
  EXPECT_FALSE(state.observe(std::nullopt, "run", "stopped", true));
  state.failed();
  EXPECT_TRUE(state.unconfirmed());
  // Requesting again returns to requesting. The matching run then confirms even with a
  // cancelled-before-start status and false flag.
  state.request();
  EXPECT_EQ(state.phase, JixDemoStopState::Phase::requesting);
  EXPECT_TRUE(state.observe(std::string("run"), "run", "cancelled-before-start", false));
  state.failed();
  EXPECT_EQ(state.message(), "已要求停止，等待本局結算");
}

}  // namespace
}  // namespace jix::strategy
