#pragma once

#include <cstdint>
#include <optional>

#include "strategy/store/jix_gods_war_types.hpp"
#include "strategy/store/jix_strategy_kind.hpp"

namespace jix::strategy {

// Every parameter of one plan run. Money is in currency units (not cents); the evaluators turn it
// into cents where they compare it with round money.
struct JixStrategySettings {
  int roundLimit = 30;
  int zeroLimit = 20;
  double payoutMultiple = 100.0;
  std::optional<double> lossBoundary;
  std::optional<double> profitBoundary;
  std::optional<double> spendBoundary;
  bool guardZeroPayout = false;
  bool guardBigWin = false;
  JixBaccaratPace baccaratPace = JixBaccaratPace::fast;
  JixGodsWarSettings godsWar;
  double ladderBase = 5.0;
  double ladderProbe1 = 10.0;
  double ladderProbe2 = 20.0;
  double ladderAttack = 40.0;
  double flatStake = 10.0;

  [[nodiscard]] bool valid() const;

  friend bool operator==(const JixStrategySettings&, const JixStrategySettings&) = default;
};

// Money rules shared by the plans.
namespace strategy_money {

// A currency amount in whole cents, rounded half away from zero. The amounts come from valid
// settings (below 1e12), so the product fits int64; one that does not gives the int64 maximum,
// a boundary no sum of rounds reaches.
[[nodiscard]] std::int64_t cents(double amount);
// "%.2f" of an amount in currency units, independent of the locale.
[[nodiscard]] std::string amount(double units);
// "%.2f" of cents ÷ 100.
[[nodiscard]] std::string amountOfCents(std::int64_t cents);
// "%.0f", independent of the locale.
[[nodiscard]] std::string whole(double value);

}  // namespace strategy_money

}  // namespace jix::strategy
