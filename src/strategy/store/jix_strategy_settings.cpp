#include "strategy/store/jix_strategy_settings.hpp"

#include <cmath>
#include <limits>

#include "platform/money.hpp"
#include "platform/text.hpp"
#include "slots/store/game_companion_store.hpp"

namespace jix::strategy {
namespace strategy_money {

std::int64_t cents(double amount) {
  return platform::money::cents(amount).value_or(std::numeric_limits<std::int64_t>::max());
}

// The plans print amounts as the slot ledger does, and the rule is the ledger's.
std::string amount(double units) { return slots::GameCompanionStore::amount(units); }

std::string amountOfCents(std::int64_t value) { return amount(static_cast<double>(value) / 100.0); }

// printf rounds the exact binary value to nearest, ties to even, and keeps the sign of a negative
// value that rounds to zero; this does the same without consulting the C locale.
std::string whole(double value) {
  return platform::text::formatFixed(value, 0, platform::text::Rounding::halfToEven,
                                     platform::text::NegativeZero::keepSign);
}

}  // namespace strategy_money

namespace {

// Settings keep the scaled tolerance they have always been checked with: the fixed one judges some
// amounts with six decimals or more differently, and would turn saved settings valid or invalid.
bool validStake(double stake) {
  return std::isfinite(stake) && stake >= 0.01 && stake < 1e9 &&
         platform::money::hasAtMostTwoDecimals(stake, platform::money::DecimalTolerance::scaled);
}

bool validBoundary(const std::optional<double>& boundary) {
  if (!boundary) return true;
  return std::isfinite(*boundary) && *boundary >= 0.01 && *boundary < 1e12 &&
         platform::money::hasAtMostTwoDecimals(*boundary, platform::money::DecimalTolerance::scaled);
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
