/*
 * Checks JixStrategySettings::valid one bound at a time, plus the strategy_money formatting and
 * cent rounding helpers. Each row changes a single field of default settings, so a failure names
 * the bound that answered wrongly.
 */
#include "strategy/store/jix_strategy_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace jix::strategy {
namespace {

// From the rows: both limits lie in 1 to 500, the multiple is finite, positive and at most 1e9,
// stakes are whole cents from 0.01 to below 1e9, present boundaries are positive and in cents, and
// at least one GodsWar signal stays on.
TEST(JixStrategySettings, ValidityFollowsEveryBoundInOrder) {
  struct Row {
    const char* name;
    std::function<void(JixStrategySettings&)> change;
    bool valid;
  };
  // NaN and infinity must each be refused on their own, since a plain less-than check passes
  // neither as too small.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"defaults", [](auto&) {}, true},
      {"round limit 0", [](auto& s) { s.roundLimit = 0; }, false},
      {"round limit 1", [](auto& s) { s.roundLimit = 1; }, true},
      {"round limit 500", [](auto& s) { s.roundLimit = 500; }, true},
      {"round limit 501", [](auto& s) { s.roundLimit = 501; }, false},
      {"zero limit 0", [](auto& s) { s.zeroLimit = 0; }, false},
      {"zero limit 500", [](auto& s) { s.zeroLimit = 500; }, true},
      {"zero limit 501", [](auto& s) { s.zeroLimit = 501; }, false},
      {"multiple 0", [](auto& s) { s.payoutMultiple = 0; }, false},
      {"multiple negative", [](auto& s) { s.payoutMultiple = -1; }, false},
      {"multiple NaN", [=](auto& s) { s.payoutMultiple = nan; }, false},
      {"multiple infinite", [=](auto& s) { s.payoutMultiple = inf; }, false},
      {"multiple 1e9", [](auto& s) { s.payoutMultiple = 1e9; }, true},
      {"multiple above 1e9", [](auto& s) { s.payoutMultiple = 1e9 + 1; }, false},
      {"stake 0.005", [](auto& s) { s.ladderBase = 0.005; }, false},
      {"stake 0.01", [](auto& s) { s.ladderProbe1 = 0.01; }, true},
      {"stake 1.234", [](auto& s) { s.ladderProbe2 = 1.234; }, false},
      {"stake 999,999,999.99", [](auto& s) { s.ladderAttack = 999'999'999.99; }, true},
      {"stake 1e9", [](auto& s) { s.flatStake = 1e9; }, false},
      {"stake 0.07 (not exact in binary)", [](auto& s) { s.flatStake = 0.07; }, true},
      {"loss absent", [](auto& s) { s.lossBoundary.reset(); }, true},
      {"loss 0.00", [](auto& s) { s.lossBoundary = 0.0; }, false},
      {"loss 12.5", [](auto& s) { s.lossBoundary = 12.5; }, true},
      {"loss 1e12", [](auto& s) { s.lossBoundary = 1e12; }, false},
      {"profit 1.001", [](auto& s) { s.profitBoundary = 1.001; }, false},
      {"spend NaN", [=](auto& s) { s.spendBoundary = nan; }, false},
      {"all signals off",
       [](auto& s) { s.godsWar.zeroEnabled = s.godsWar.returnEnabled = s.godsWar.freeEnabled = false; }, false},
  };
  for (const auto& row : rows) {
    // A fresh default per row, so rows never combine their changes.
    JixStrategySettings settings;
    row.change(settings);
    EXPECT_EQ(settings.valid(), row.valid) << row.name;
  }
}

// Cents are derived before formatting, so amount and amountOfCents agree on the same value.
TEST(StrategyMoney, FormatsLikePrintfAndRoundsCentsHalfAwayFromZero) {
  EXPECT_EQ(strategy_money::amount(12.34), "12.34");
  EXPECT_EQ(strategy_money::amountOfCents(-1234), "-12.34");
  // Fewer than 100 cents keep a zero whole part and a two-digit fraction.
  EXPECT_EQ(strategy_money::amountOfCents(5), "0.05");
  EXPECT_EQ(strategy_money::whole(100.0), "100");
  EXPECT_EQ(strategy_money::whole(2.5), "2");  // printf rounds exact ties to even
  EXPECT_EQ(strategy_money::cents(12.5), 1250);
  // -0.125 is exact in binary, so -12.5 cents is a true tie and goes away from zero to -13, unlike
  // whole, which sends 2.5 to 2.
  EXPECT_EQ(strategy_money::cents(-0.125), -13);
}

}  // namespace
}  // namespace jix::strategy
