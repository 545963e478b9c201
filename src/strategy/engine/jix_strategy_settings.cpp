#include "strategy/engine/jix_strategy_settings.hpp"

#include <array>
#include <cmath>

#include "platform/text.hpp"

namespace jix::strategy {
namespace strategy_money {

bool hasAtMostTwoDecimals(double amount) {
  const double product = amount * 100.0;
  const double rounded = std::round(product);  // halves away from zero
  double tolerance = 0.000001;
  if (std::isfinite(product) && std::fpclassify(product) == FP_NORMAL) {
    int exponent = 0;
    std::frexp(product, &exponent);  // |product| = m × 2^exponent with m in [0.5, 1)
    // The largest power of two not above |product| is 2^(exponent − 1); doubles there are spaced
    // 2^(exponent − 1 − 52) apart.
    tolerance = std::max(tolerance, 2.0 * std::ldexp(1.0, exponent - 1 - 52));
  }
  return std::fabs(product - rounded) <= tolerance;
}

std::int64_t cents(double amount) { return static_cast<std::int64_t>(std::round(amount * 100.0)); }

// printf rounds the exact binary value to nearest, ties to even, and keeps the sign of a negative
// value that rounds to zero; these helpers do the same without consulting the C locale.
std::string amount(double units) {
  return platform::text::formatFixed(units, 2, platform::text::Rounding::halfToEven,
                                     platform::text::NegativeZero::keepSign);
}

std::string amountOfCents(std::int64_t value) { return amount(static_cast<double>(value) / 100.0); }

std::string whole(double value) {
  return platform::text::formatFixed(value, 0, platform::text::Rounding::halfToEven,
                                     platform::text::NegativeZero::keepSign);
}

}  // namespace strategy_money

namespace {

bool validStake(double stake) {
  return std::isfinite(stake) && stake >= 0.01 && stake < 1e9 && strategy_money::hasAtMostTwoDecimals(stake);
}

bool validBoundary(const std::optional<double>& boundary) {
  if (!boundary) return true;
  return std::isfinite(*boundary) && *boundary >= 0.01 && *boundary < 1e12 &&
         strategy_money::hasAtMostTwoDecimals(*boundary);
}

}  // namespace

bool JixStrategySettings::valid() const {
  if (roundLimit < 1 || roundLimit > 500 || zeroLimit < 1 || zeroLimit > 500) return false;
  if (!std::isfinite(payoutMultiple) || payoutMultiple <= 0 || payoutMultiple > 1e9) return false;
  if (!godsWar.valid()) return false;
  for (const double stake : {ladderBase, ladderProbe1, ladderProbe2, ladderAttack, flatStake}) {
    if (!validStake(stake)) return false;
  }
  return validBoundary(lossBoundary) && validBoundary(profitBoundary) && validBoundary(spendBoundary);
}

}  // namespace jix::strategy
