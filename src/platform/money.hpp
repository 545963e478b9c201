#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Money rules shared by every subsystem. Money is kept in integer cents; amounts arrive as doubles
// in currency units (from pages, settings and files) and are checked and converted here once.
namespace jix::platform::money {

// How near a whole number of cents a double must lie to count as written with two decimals. Below
// 10^10 units both accept every decimal text with at most two decimals and refuse those with three
// to five; they part only on texts with six decimals or more (and, above 10^10, where the scaled
// one widens), so each caller keeps the one its stored and reported values were checked with.
enum class DecimalTolerance {
  // Within 1e-7 of a unit of the nearest cent, compared in units.
  fixed,
  // Within 1e-6 of a cent, compared in cents, or two spacings of doubles at the amount in cents
  // where those are wider, so that large amounts are not refused for their rounding alone.
  scaled,
};

// The largest amount of money any page, file or setting may name, in cents: twelve digits, so
// that sums of a few of them stay far inside int64 and every one prints exactly.
inline constexpr std::int64_t kMaxCents = 999'999'999'999;
// Amounts that pages report as stakes stay below this many units, so that their cents fit
// kMaxCents.
inline constexpr double kAmountLimitUnits = 10'000'000'000.0;

// Whether `units` is finite and has at most two decimals by `tolerance`, whatever its sign.
[[nodiscard]] bool hasAtMostTwoDecimals(double units, DecimalTolerance tolerance);
// Whether `units` is above zero, below kAmountLimitUnits and has at most two decimals by the fixed
// tolerance.
[[nodiscard]] bool isPositiveAmount(double units);

// `units` × 100 rounded half away from zero; nothing when that is not finite or does not fit
// int64. The double product is rounded, not the decimal text: 1.005 gives 100 cents.
[[nodiscard]] std::optional<std::int64_t> cents(double units);

// Cents as an amount with two decimals, a point and an ASCII minus: -150 gives "-1.50", 5 gives
// "0.05". Exact for every int64, where a detour through a double would round above 2^53 cents.
[[nodiscard]] std::string text(std::int64_t cents);

// A typed amount in cents, read exactly from its digits rather than through a double: 1 to
// `maxIntegerDigits` ASCII digits (leading zeros count), then optionally a point and one or two
// decimals. No sign, white space, grouping or exponent. Nothing for any other text, or when
// `maxIntegerDigits` is outside 1..16 (where cents could leave int64).
[[nodiscard]] std::optional<std::int64_t> parseCents(std::string_view text, int maxIntegerDigits);

}  // namespace jix::platform::money
