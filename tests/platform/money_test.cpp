#include "platform/money.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace jix::platform::money {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

TEST(Money, TwoDecimalsUnderEitherTolerance) {
  struct Row {
    const char* name;
    double units;
    bool fixed;
    bool scaled;
  };
  const Row rows[] = {
      {"zero", 0.0, true, true},
      {"negative zero", -0.0, true, true},
      {"whole amount", 12.0, true, true},
      {"two decimals", 12.34, true, true},
      {"one decimal", 12.5, true, true},
      {"0.07 is not exact in binary", 0.07, true, true},
      {"0.1 + 0.2 carries float noise", 0.1 + 0.2, true, true},
      {"negative two decimals", -12.34, true, true},
      {"three decimals", 1.234, false, false},
      {"half a cent", 0.005, false, false},
      {"negative three decimals", -0.125, false, false},
      {"five decimals", 1.00001, false, false},
      {"largest stake of settings", 999'999'999.99, true, true},
      {"largest reported stake", 9'999'999'999.99, true, true},
      {"1e15", 1e15, true, true},
      // Doubles near 1e15 lie an eighth apart, so a third decimal there cannot be told apart.
      {"1e15 and an eighth", 1e15 + 0.125, true, true},
      // Where the two part: 5e-8 of a unit off a cent is within the fixed tolerance (1e-7 of a
      // unit) but not the scaled one (1e-6 of a cent); near 10^9 the scaled one widens with the
      // spacing of doubles and passes 1e-7 of a unit, which the fixed one refuses.
      {"eight decimals near a small amount", 0.12000005, true, false},
      {"seven decimals near a large amount", 999'999'999.9900001, false, true},
      {"NaN", kNaN, false, false},
      {"infinity", kInfinity, false, false},
      {"negative infinity", -kInfinity, false, false},
      {"largest double", kLargest, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(hasAtMostTwoDecimals(row.units, DecimalTolerance::fixed), row.fixed) << row.name;
    EXPECT_EQ(hasAtMostTwoDecimals(row.units, DecimalTolerance::scaled), row.scaled) << row.name;
  }
}

TEST(Money, PositiveAmountLiesAboveZeroAndBelowTheLimit) {
  struct Row {
    const char* name;
    double units;
    bool accepted;
  };
  const Row rows[] = {
      {"one cent", 0.01, true},
      {"0.1 + 0.2", 0.1 + 0.2, true},
      {"largest", 9'999'999'999.99, true},
      {"zero", 0.0, false},
      {"negative", -0.01, false},
      {"limit itself", kAmountLimitUnits, false},
      {"three decimals", 1.234, false},
      {"half a cent", 0.005, false},
      {"passes the scaled tolerance only", 999'999'999.9900001, false},
      {"NaN", kNaN, false},
      {"infinity", kInfinity, false},
      {"1e300", 1e300, false},
  };
  for (const Row& row : rows) EXPECT_EQ(isPositiveAmount(row.units), row.accepted) << row.name;
}

TEST(Money, CentsRoundHalfAwayFromZeroAndRefuseWhatInt64CannotHold) {
  struct Row {
    const char* name;
    double units;
    std::optional<std::int64_t> cents;
  };
  const Row rows[] = {
      {"zero", 0.0, 0},
      {"two decimals", 12.34, 1'234},
      {"0.1 + 0.2", 0.1 + 0.2, 30},
      {"0.07", 0.07, 7},
      {"half a cent rounds up", 0.125, 13},
      {"negative half a cent rounds down", -0.125, -13},
      {"negative", -12.34, -1'234},
      // 1.005 × 100 is 100.49999999999999 in doubles: the product is rounded, not the text.
      {"the product is rounded", 1.005, 100},
      {"largest reported stake", 9'999'999'999.99, 999'999'999'999},
      {"1e15", 1e15, 100'000'000'000'000'000},
      {"9.2e16 still fits", 9.2e16, 9'200'000'000'000'000'000},
      // Both round to ±2^63 in doubles: the negative one is exactly the most negative int64.
      {"most negative int64", -92'233'720'368'547'758.08, kInt64Min},
      {"one past the largest int64", 92'233'720'368'547'758.07, std::nullopt},
      {"1e17", 1e17, std::nullopt},
      {"-1e17", -1e17, std::nullopt},
      {"1e300", 1e300, std::nullopt},
      {"largest double", kLargest, std::nullopt},
      {"NaN", kNaN, std::nullopt},
      {"infinity", kInfinity, std::nullopt},
      {"negative infinity", -kInfinity, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(cents(row.units), row.cents) << row.name;
}

TEST(Money, TextIsExactForEveryInt64) {
  struct Row {
    std::int64_t cents;
    const char* text;
  };
  const Row rows[] = {
      {0, "0.00"},
      {5, "0.05"},
      {10, "0.10"},
      {123'456, "1234.56"},
      {100'000, "1000.00"},
      {-5, "-0.05"},
      {-150, "-1.50"},
      // Above 2^53 cents a double would already have lost the last digit.
      {9'007'199'254'740'993, "90071992547409.93"},
      {kInt64Max, "92233720368547758.07"},
      {kInt64Min, "-92233720368547758.08"},
  };
  for (const Row& row : rows) EXPECT_EQ(text(row.cents), row.text) << row.cents;
}

TEST(Money, ParseCentsReadsDigitsExactlyWithinTheIntegerDigitLimit) {
  struct Row {
    std::string_view text;
    int maxIntegerDigits;
    std::optional<std::int64_t> cents;
  };
  const Row rows[] = {
      {"0", 4, 0},
      {"12.5", 4, 1'250},
      {"12.05", 4, 1'205},
      {"0005.5", 4, 550},  // leading zeros count as digits
      {"00005", 4, std::nullopt},
      {"9999.99", 4, 999'999},
      {"10000", 4, std::nullopt},
      // Read as digits, not through a double, where 1.005 would lose its last cent.
      {"99999999999.99", 11, 9'999'999'999'999},
      {"9999999999999999.99", 16, 999'999'999'999'999'999},
      {"1", 17, std::nullopt},
      {"1", 0, std::nullopt},
      {"1.234", 11, std::nullopt},
      {".5", 11, std::nullopt},
      {"5.", 11, std::nullopt},
      {"-1", 11, std::nullopt},
      {"+1", 11, std::nullopt},
      {" 1", 11, std::nullopt},
      {"1,5", 11, std::nullopt},
      {"1e2", 11, std::nullopt},
      {"", 11, std::nullopt},
      {"1..5", 11, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(parseCents(row.text, row.maxIntegerDigits), row.cents) << row.text << " / " << row.maxIntegerDigits;
  }
}

}  // namespace
}  // namespace jix::platform::money
