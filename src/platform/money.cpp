#include "platform/money.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jix::platform::money {

namespace {

// Far below a cent, far above the error of a double that was written with two decimals.
constexpr double kFixedToleranceUnits = 0.0000001;
constexpr double kScaledToleranceFloorCents = 0.000001;
// 2^63: the first double above the int64 range; -2^63 itself still fits.
constexpr double kInt64Bound = 9'223'372'036'854'775'808.0;

bool withinFixedTolerance(double units) {
  // std::round rounds half away from zero.
  return std::fabs(std::round(units * 100) / 100 - units) < kFixedToleranceUnits;
}

bool withinScaledTolerance(double units) {
  const double product = units * 100.0;
  const double rounded = std::round(product);
  double tolerance = kScaledToleranceFloorCents;
  if (std::isfinite(product) && std::fpclassify(product) == FP_NORMAL) {
    int exponent = 0;
    std::frexp(product, &exponent);  // |product| = m × 2^exponent with m in [0.5, 1)
    // The largest power of two not above |product| is 2^(exponent − 1); doubles there are spaced
    // 2^(exponent − 1 − 52) apart.
    tolerance = std::max(tolerance, 2.0 * std::ldexp(1.0, exponent - 1 - 52));
  }
  return std::fabs(product - rounded) <= tolerance;
}

}  // namespace

bool hasAtMostTwoDecimals(double units, DecimalTolerance tolerance) {
  // A NaN or an infinity fails either comparison, so neither needs its own test.
  return tolerance == DecimalTolerance::fixed ? withinFixedTolerance(units) : withinScaledTolerance(units);
}

bool isPositiveAmount(double units) {
  if (!std::isfinite(units) || units <= 0 || units >= kAmountLimitUnits) return false;
  return withinFixedTolerance(units);
}

std::optional<std::int64_t> cents(double units) {
  const double rounded = std::round(units * 100);
  // Written so that a NaN fails too; converting a double outside the int64 range is undefined.
  if (!(rounded >= -kInt64Bound && rounded < kInt64Bound)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

std::string text(std::int64_t cents) {
  // The magnitude as unsigned, so that the most negative int64 has one too.
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  const std::uint64_t fraction = magnitude % 100;
  char buffer[24];
  const auto whole = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 100);
  std::string result;
  result.reserve(static_cast<std::size_t>(whole.ptr - buffer) + 4);
  if (negative) result += '-';
  result.append(buffer, whole.ptr);
  result += '.';
  result += static_cast<char>('0' + fraction / 10);
  result += static_cast<char>('0' + fraction % 10);
  return result;
}

std::optional<std::int64_t> parseCents(std::string_view text, int maxIntegerDigits) {
  constexpr int kMostIntegerDigits = 16;
  if (maxIntegerDigits < 1 || maxIntegerDigits > kMostIntegerDigits) return std::nullopt;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t index = 0;
  std::int64_t whole = 0;
  while (index < text.size() && isDigit(text[index])) {
    if (static_cast<int>(index) == maxIntegerDigits) return std::nullopt;
    whole = whole * 10 + (text[index] - '0');
    ++index;
  }
  if (index == 0) return std::nullopt;
  std::int64_t fraction = 0;
  if (index < text.size()) {
    const std::string_view decimals = text.substr(index + 1);
    if (text[index] != '.' || decimals.empty() || decimals.size() > 2 || !std::ranges::all_of(decimals, isDigit)) {
      return std::nullopt;
    }
    fraction = (decimals[0] - '0') * 10 + (decimals.size() == 2 ? decimals[1] - '0' : 0);
  }
  return whole * 100 + fraction;
}

}  // namespace jix::platform::money
