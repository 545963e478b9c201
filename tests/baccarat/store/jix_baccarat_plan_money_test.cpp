/*
 * Tests the plan-money helpers: parse turns typed text into whole cents or nothing, text formats
 * cents back with two decimals, and ladder reads a comma list of multipliers. Parse and ladder run
 * as value-parameterised tables. Each row carries a readable name, the input and the expected
 * optional result, so a failing row is reported by that name. A row holding std::nullopt expects
 * the input to be refused. The locale test checks parse and text together under a decimal-comma
 * locale.
 */
#include "baccarat/store/jix_baccarat_plan_money.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

using Multipliers = std::vector<std::int64_t>;

// One parse row: cents is the expected result in hundredths, or std::nullopt when the text must be
// refused.
struct ParseCase {
  const char* name;
  std::string text;
  std::optional<std::int64_t> cents;

  // Lets gtest print a failing row by its name instead of dumping the struct's bytes.
  friend void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }
};

class PlanMoneyParse : public testing::TestWithParam<ParseCase> {};

TEST_P(PlanMoneyParse, ReadsTypedAmountsAsCents) {
  EXPECT_EQ(JixBaccaratPlanMoney::parse(GetParam().text), GetParam().cents);
}

// The bound is on the value, not the digit count: 9999999999.99 is the largest amount accepted, an
// eleven-digit text with a leading zero still passes, and 10000000000 fails. Only ASCII digits
// with at most two decimals and digits on both sides of the point are read. Blanks, including
// U+3000 and a newline, are trimmed at the ends only. The final lambda names each generated test
// after its row, so row names must stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Amounts, PlanMoneyParse,
    testing::Values(ParseCase{"whole", "100", 10'000}, ParseCase{"blanksAround", " 12.5 ", 1'250},
                    ParseCase{"ideographicSpaceAndNewline", "\u300012.5\n", 1'250}, ParseCase{"fiveCents", "0.05", 5},
                    ParseCase{"zero", "0", 0}, ParseCase{"largest", "9999999999.99", 999'999'999'999},
                    ParseCase{"elevenDigitsWithLeadingZero", "09999999999", 999'999'999'900},
                    ParseCase{"atTheBound", "10000000000", std::nullopt},
                    ParseCase{"elevenNines", "99999999999", std::nullopt},
                    ParseCase{"twelveDigits", "100000000000", std::nullopt},
                    ParseCase{"thousandsComma", "1,000", std::nullopt},
                    ParseCase{"threeDecimals", "1.005", std::nullopt}, ParseCase{"minus", "-5", std::nullopt},
                    ParseCase{"plus", "+5", std::nullopt}, ParseCase{"pointWithoutDigitsBefore", ".5", std::nullopt},
                    ParseCase{"pointWithoutDigitsAfter", "5.", std::nullopt},
                    ParseCase{"commaAsDecimalSeparator", "12,5", std::nullopt},
                    ParseCase{"fullWidthDigits", "\uFF11\uFF10\uFF10", std::nullopt},
                    ParseCase{"exponent", "1e3", std::nullopt}, ParseCase{"empty", "", std::nullopt},
                    ParseCase{"blankOnly", "  ", std::nullopt}, ParseCase{"innerBlank", "1 000", std::nullopt}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Output is the whole units, a point, then exactly two cent digits: 123456 gives 1234.56 and 5
// gives 0.05. Negatives get an ASCII minus, and both int64 extremes must print exactly.
TEST(PlanMoneyText, PrintsTwoDecimalsWithAnAsciiMinus) {
  EXPECT_EQ(JixBaccaratPlanMoney::text(123'456), "1234.56");
  EXPECT_EQ(JixBaccaratPlanMoney::text(5), "0.05");
  EXPECT_EQ(JixBaccaratPlanMoney::text(0), "0.00");
  EXPECT_EQ(JixBaccaratPlanMoney::text(999'999'999'999), "9999999999.99");
  EXPECT_EQ(JixBaccaratPlanMoney::text(-150), "-1.50");
  EXPECT_EQ(JixBaccaratPlanMoney::text(-5), "-0.05");
  EXPECT_EQ(JixBaccaratPlanMoney::text(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
  EXPECT_EQ(JixBaccaratPlanMoney::text(std::numeric_limits<std::int64_t>::max()), "92233720368547758.07");
}

TEST(PlanMoneyText, IgnoresTheProcessLocale) {
  // GTK sets the locale from the environment; a decimal comma must not leak into amounts.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // setlocale returns null when the locale is not installed, and the test then skips rather than
  // fails.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  }
  // Confirms the locale really switched to a decimal comma, so the checks that follow prove that
  // text and parse ignore it.
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(JixBaccaratPlanMoney::text(123'456), "1234.56");
  EXPECT_EQ(JixBaccaratPlanMoney::parse("12.5"), 1'250);
  std::setlocale(LC_ALL, previous.c_str());
}

// One ladder row: multipliers is the expected list, or std::nullopt when the text must be refused.
struct LadderCase {
  const char* name;
  std::string text;
  std::optional<Multipliers> multipliers;

  friend void PrintTo(const LadderCase& row, std::ostream* out) { *out << row.name; }
};

class PlanMoneyLadder : public testing::TestWithParam<LadderCase> {};

TEST_P(PlanMoneyLadder, ReadsStrictlyIncreasingMultipliers) {
  EXPECT_EQ(JixBaccaratPlanMoney::ladder(GetParam().text), GetParam().multipliers);
}

// An accepted list holds one to twelve integers from 1 to 100 in strictly increasing order, so
// repeats, a decrease, 0 and 101 are refused. Items may be split by ASCII or full-width commas,
// with blanks around them. A single leading plus is allowed here, unlike in parse, but plus
// followed by minus is not. Empty fields from doubled, leading or trailing commas are refused, and
// so is a string made only of 10,000 commas.
INSTANTIATE_TEST_SUITE_P(
    Lists, PlanMoneyLadder,
    testing::Values(LadderCase{"defaultText", "1,2,3,4", Multipliers{1, 2, 3, 4}},
                    LadderCase{"fullWidthCommasWithBlanks", " 1 \uFF0C 2\uFF0C3 ,\u30004 ", Multipliers{1, 2, 3, 4}},
                    LadderCase{"single", "7", Multipliers{7}}, LadderCase{"leadingPlus", "+1,2", Multipliers{1, 2}},
                    LadderCase{"twelveValues", "1,2,3,4,5,6,7,8,9,10,11,100",
                               Multipliers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100}},
                    LadderCase{"thirteenValues", "1,2,3,4,5,6,7,8,9,10,11,12,13", std::nullopt},
                    LadderCase{"repeatedValue", "1,2,2", std::nullopt}, LadderCase{"decreasing", "1,3,2", std::nullopt},
                    LadderCase{"zero", "0,1", std::nullopt}, LadderCase{"oneHundredAndOne", "1,101", std::nullopt},
                    LadderCase{"doubledComma", "1,,2", std::nullopt}, LadderCase{"trailingComma", "1,2,", std::nullopt},
                    LadderCase{"leadingComma", ",1", std::nullopt}, LadderCase{"empty", "", std::nullopt},
                    LadderCase{"negative", "-1,2", std::nullopt}, LadderCase{"plusThenMinus", "+-1", std::nullopt},
                    LadderCase{"decimal", "1.5,2", std::nullopt},
                    LadderCase{"hugeNumber", "99999999999999999999999", std::nullopt},
                    LadderCase{"manyCommas", std::string(10'000, ','), std::nullopt}),
    [](const testing::TestParamInfo<LadderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jix::baccarat
