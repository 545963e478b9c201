/*
 * Tests the text helpers: Pattern, an RE2 expression anchored to the whole input, with
 * whole-match, first-capture and search-anywhere queries; UTF-8 validation, counting and repair;
 * trimming of a fixed set of Unicode white space; and number formatting and parsing. Most groups
 * are tables: a row struct names each case, a PrintTo overload prints only that name, and each
 * suite's name generator makes it the test name, so a failing row shows up on its own. formatFixed
 * rounds from the double's exact binary value in three modes with a choice for the sign of zero,
 * and the last fixture repeats some cases under a decimal-comma C locale to show they ignore it.
 */
#include "platform/text.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace jix::platform::text {
namespace {

// ---- Pattern -----------------------------------------------------------------------------------

TEST(Pattern, MatchesOnlyTheWholeInput) {
  // matches needs the whole input; the empty string fails because + requires a digit.
  const Pattern digits("[0-9]+");
  EXPECT_TRUE(digits.matches("123"));
  EXPECT_FALSE(digits.matches(""));
  EXPECT_FALSE(digits.matches("a123"));
  EXPECT_FALSE(digits.matches("123a"));
  // A trailing line break is not the end of the input.
  EXPECT_FALSE(digits.matches("123\n"));
}

TEST(Pattern, AlternationStaysInsideTheAnchors) {
  // The anchors wrap the whole alternation, so neither branch is anchored at one end only and "ax"
  // and "xbc" both fail.
  const Pattern pattern("a|bc");
  EXPECT_TRUE(pattern.matches("a"));
  EXPECT_TRUE(pattern.matches("bc"));
  EXPECT_FALSE(pattern.matches("ax"));
  EXPECT_FALSE(pattern.matches("xbc"));
  // Callers that hand the compiled expression to RE2 themselves get the anchored form too.
  EXPECT_FALSE(re2::RE2::PartialMatch("ax", pattern.re2()));
  EXPECT_FALSE(re2::RE2::PartialMatch("xbc", pattern.re2()));
}

TEST(Pattern, MultiLineFlagInsideThePatternDoesNotLoosenTheAnchors) {
  // (?m) would let $ match before a line break, but the anchoring is to the whole text, so "a\n"
  // still fails.
  const Pattern pattern("(?m)a$");
  EXPECT_TRUE(pattern.matches("a"));
  EXPECT_FALSE(pattern.matches("a\n"));
  EXPECT_FALSE(pattern.matches("a\nb"));
}

TEST(Pattern, DigitClassIsAsciiAndDotIsOneCodePoint) {
  // \d covers only ASCII 0 to 9, so the other scripts' digits in the next two inputs do not match.
  const Pattern digits("\\d+");
  EXPECT_FALSE(digits.matches("\xD9\xA1\xD9\xA2"));  // Arabic-Indic one, two
  EXPECT_FALSE(digits.matches("\xEF\xBC\x91"));      // full-width one
  // The input is several bytes but one code point: "." matches it and ".." does not.
  EXPECT_TRUE(Pattern(".").matches("莊"));
  EXPECT_FALSE(Pattern("..").matches("莊"));
  EXPECT_TRUE(Pattern("[莊閒和]{2}").matches("莊和"));
}

TEST(Pattern, CaptureReturnsTheFirstGroupOfAWholeMatch) {
  // capture returns group 1 only for a whole match, nullopt otherwise.
  const Pattern room("room-(\\d+)");
  EXPECT_EQ(room.capture("room-42"), "42");
  EXPECT_EQ(room.capture("room-42x"), std::nullopt);
  EXPECT_EQ(room.capture("xroom-42"), std::nullopt);
  // A group that matched empty gives "", a group that took no part or no group at all gives
  // nullopt, and a non-capturing group does not count toward group 1.
  EXPECT_EQ(Pattern("a(b*)").capture("a"), "");
  EXPECT_EQ(Pattern("a(b)?").capture("a"), std::nullopt);  // the group took no part
  EXPECT_EQ(Pattern("abc").capture("abc"), std::nullopt);  // no group at all
  EXPECT_EQ(Pattern("(?:x)(y)").capture("xy"), "y");
}

TEST(Pattern, ContainsMatchSearchesAnywhere) {
  // containsMatch is unanchored, but a ^ inside the pattern still binds to the start.
  const Pattern digits("\\d+");
  EXPECT_TRUE(digits.containsMatch("table 12 open"));
  EXPECT_FALSE(digits.containsMatch("no digits"));
  EXPECT_TRUE(Pattern("^ab").containsMatch("abc"));
  EXPECT_FALSE(Pattern("^ab").containsMatch("cab"));
}

TEST(Pattern, SurvivesAMove) {
  // Both move construction and move assignment leave a working pattern; third's own "y" is
  // replaced by "x+".
  Pattern first("x+");
  Pattern second(std::move(first));
  EXPECT_TRUE(second.matches("xxx"));
  Pattern third("y");
  third = std::move(second);
  EXPECT_TRUE(third.matches("x"));
  EXPECT_TRUE(third.containsMatch("axb"));
}

TEST(PatternDeathTest, APatternThatDoesNotCompileAborts) {
  // The threadsafe style runs the death test in a fresh run of the test binary instead of a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A bad pattern aborts with this message instead of returning an unusable object.
  EXPECT_DEATH(Pattern("(unclosed"), "regular expression does not compile");
  // Balanced only after the anchoring wrapper: must be refused on its own.
  EXPECT_DEATH(Pattern("a)(b"), "regular expression does not compile");
  // A lone trailing backslash is refused too.
  EXPECT_DEATH(Pattern("\\"), "regular expression does not compile");
}

// ---- UTF-8 -------------------------------------------------------------------------------------

struct Utf8Row {
  const char* name;
  std::string input;
  bool valid;
  std::size_t codePoints;
  // Compared only when valid is false; a valid row must come back unchanged.
  std::string repaired;  // toValidUtf8
};
// Printing just the name keeps raw bytes out of failure messages.
void PrintTo(const Utf8Row& row, std::ostream* os) { *os << row.name; }

class Utf8Table : public testing::TestWithParam<Utf8Row> {};

TEST_P(Utf8Table, ValidatesCountsAndRepairs) {
  const Utf8Row& row = GetParam();
  EXPECT_EQ(isValidUtf8(row.input), row.valid);
  // Each rejected byte counts as one code point, matching one replacement in the repair, e.g.
  // OverlongNul is two bytes, so 2 and two replacements.
  EXPECT_EQ(codePointCount(row.input), row.codePoints);
  EXPECT_EQ(toValidUtf8(row.input), row.valid ? row.input : row.repaired);
  // Whatever the input, the repaired text always validates.
  EXPECT_TRUE(isValidUtf8(toValidUtf8(row.input)));
  // utf8ByteLength is the byte size whether or not the input is valid.
  EXPECT_EQ(utf8ByteLength(row.input), row.input.size());
}

// A truncated but otherwise well-formed sequence becomes a single kReplacement, while overlong
// forms, surrogates, values past the highest code point and bytes that never occur become one per
// byte, e.g. TruncatedAtEnd gives "a" plus one, OverlongThreeBytes three.
const std::string kReplacement = "\xEF\xBF\xBD";

// The rows sit at the edges of valid ranges: the last and first code points around the surrogates
// and the highest code point are accepted, their neighbours just outside are not.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Table,
    testing::Values(Utf8Row{"Empty", "", true, 0, ""}, Utf8Row{"Ascii", "abc", true, 3, ""},
                    Utf8Row{"EmbeddedNul", std::string("a\0b", 3), true, 3, ""},
                    Utf8Row{"TwoBytes", "\xC3\xA9", true, 1, ""}, Utf8Row{"ThreeBytes", "莊閒", true, 2, ""},
                    Utf8Row{"FourBytes",
                            "\xF0\x9F\x98\x80"
                            "a",
                            true, 2, ""},
                    Utf8Row{"LastBeforeSurrogates", "\xED\x9F\xBF", true, 1, ""},
                    Utf8Row{"FirstAfterSurrogates", "\xEE\x80\x80", true, 1, ""},
                    Utf8Row{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true, 1, ""},
                    Utf8Row{"OverlongNul", "\xC0\x80", false, 2, kReplacement + kReplacement},
                    Utf8Row{"OverlongTwoByteLead", "\xC1\xBF", false, 2, kReplacement + kReplacement},
                    Utf8Row{"OverlongThreeBytes", "\xE0\x9F\xBF", false, 3, kReplacement + kReplacement + kReplacement},
                    Utf8Row{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false, 4,
                            kReplacement + kReplacement + kReplacement + kReplacement},
                    Utf8Row{"HighSurrogate", "\xED\xA0\x80", false, 3, kReplacement + kReplacement + kReplacement},
                    Utf8Row{"LowSurrogate", "\xED\xBF\xBF", false, 3, kReplacement + kReplacement + kReplacement},
                    Utf8Row{"BeyondU10FFFF", "\xF4\x90\x80\x80", false, 4,
                            kReplacement + kReplacement + kReplacement + kReplacement},
                    Utf8Row{"LeadF5", "\xF5\x80", false, 2, kReplacement + kReplacement},
                    Utf8Row{"ByteFF",
                            "a\xFF"
                            "b",
                            false, 3, "a" + kReplacement + "b"},
                    Utf8Row{"LoneContinuation", "\x80", false, 1, kReplacement},
                    Utf8Row{"TruncatedThenAscii",
                            "\xE4\xB8"
                            "a",
                            false, 2, kReplacement + "a"},
                    Utf8Row{"TruncatedAtEnd", "a\xF0\x9F\x98", false, 2, "a" + kReplacement},
                    Utf8Row{"LeadThenLead", "\xC3\xC3\xA9", false, 2, kReplacement + "\xC3\xA9"}),
    [](const testing::TestParamInfo<Utf8Row>& info) { return std::string(info.param.name); });

// ---- trim --------------------------------------------------------------------------------------

struct TrimRow {
  const char* name;
  std::string input;
  std::string expected;
};
void PrintTo(const TrimRow& row, std::ostream* os) { *os << row.name; }

class TrimTable : public testing::TestWithParam<TrimRow> {};

// Only listed white space at either end goes; zero-width space, the byte order mark and inner
// spaces stay.
TEST_P(TrimTable, RemovesExactlyTheListedWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim(GetParam().input), GetParam().expected);
}

// ASCII space, tab, line feed, vertical tab, form feed and carriage return are removed, plus each
// multi-byte space named by a row, matched as whole encoded characters; a space followed by a
// cut-off sequence keeps both, since trimming stops at the first non-space character.
INSTANTIATE_TEST_SUITE_P(
    Text, TrimTable,
    testing::Values(
        TrimRow{"Empty", "", ""}, TrimRow{"OnlySpace", " \t\n", ""},
        TrimRow{"AsciiSpaceKeepsInnerSpace", "  a b  ", "a b"}, TrimRow{"AsciiControls", "\t\n\v\f\r a\r\n", "a"},
        TrimRow{"IdeographicSpace", "\xE3\x80\x80莊閒\xE3\x80\x80", "莊閒"},
        TrimRow{"NoBreakSpace", "\xC2\xA0x\xC2\xA0", "x"}, TrimRow{"NextLine", "\xC2\x85x\xC2\x85", "x"},
        TrimRow{"OghamSpace", "\xE1\x9A\x80x", "x"}, TrimRow{"EnQuadToHairSpace", "\xE2\x80\x80x\xE2\x80\x8A", "x"},
        TrimRow{"LineAndParagraphSeparators", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
        TrimRow{"NarrowAndMathSpaces", "\xE2\x80\xAFx\xE2\x81\x9F", "x"},
        TrimRow{"MixedRun", " \xE3\x80\x80\t\xC2\xA0x \xE2\x80\xA8\xE3\x80\x80", "x"},
        TrimRow{"ZeroWidthSpaceIsKept", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
        TrimRow{"ByteOrderMarkIsKept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        TrimRow{"InnerIdeographicSpaceIsKept", "莊\xE3\x80\x80閒", "莊\xE3\x80\x80閒"},
        // A stray byte that equals the tail of a space character is not a space.
        TrimRow{"LoneContinuationA0IsKept", "x\xA0", "x\xA0"},
        TrimRow{"TruncatedSpaceIsKept", "x \xE3\x80", "x \xE3\x80"}, TrimRow{"InvalidStartIsKept", "\xFF x", "\xFF x"}),
    [](const testing::TestParamInfo<TrimRow>& info) { return std::string(info.param.name); });

// ---- formatFixed -------------------------------------------------------------------------------

struct FixedRow {
  const char* name;
  double value;
  int decimals;
  Rounding rounding;
  NegativeZero negativeZero;
  const char* expected;
};
// Prints only the row name when a case fails.
void PrintTo(const FixedRow& row, std::ostream* os) { *os << row.name; }

class FormatFixedTable : public testing::TestWithParam<FixedRow> {};

// Rounding works on the exact stored value, so 1.005, stored just below the tie, becomes "1.00"
// even when rounding half away from zero.
TEST_P(FormatFixedTable, RoundsFromTheExactBinaryValue) {
  const FixedRow& row = GetParam();
  EXPECT_EQ(formatFixed(row.value, row.decimals, row.rounding, row.negativeZero), row.expected);
}

// Short names keep the table rows on one line each.
constexpr Rounding kAway = Rounding::halfAwayFromZero;
constexpr Rounding kEven = Rounding::halfToEven;
constexpr Rounding kTrunc = Rounding::towardZero;
constexpr NegativeZero kPlain = NegativeZero::plain;
constexpr NegativeZero kKeep = NegativeZero::keepSign;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Ties round away (0.125 to "0.13") or to even (0.125 to "0.12", 0.375 to "0.38"); towardZero
// drops digits. A result that is zero prints without sign in plain mode, so -0.001 gives "0.00",
// while keepSign gives "-0.00". Carries add digits: 999.9999 becomes "1000.00". Decimals are
// clamped to 0 through 9, so 12 acts as 9 and -1 as 0, turning 2.5 into "3". Large values print
// fully without an exponent, and NaN and the infinities print as "nan", "inf" and "-inf".
INSTANTIATE_TEST_SUITE_P(Text, FormatFixedTable,
                         testing::Values(
                             // 0.125 and 0.375 are exact in binary: true ties.
                             FixedRow{"ExactTieAway", 0.125, 2, kAway, kPlain, "0.13"},
                             FixedRow{"ExactTieEvenDown", 0.125, 2, kEven, kPlain, "0.12"},
                             FixedRow{"ExactTieEvenUp", 0.375, 2, kEven, kPlain, "0.38"},
                             FixedRow{"ExactTieTruncated", 0.125, 2, kTrunc, kPlain, "0.12"},
                             FixedRow{"NegativeExactTieAway", -0.125, 2, kAway, kPlain, "-0.13"},
                             FixedRow{"NegativeExactTieEven", -0.125, 2, kEven, kPlain, "-0.12"},
                             FixedRow{"AboveTieEven", 0.1250000001, 2, kEven, kPlain, "0.13"},
                             // These look like ties in decimal but are stored just below them.
                             FixedRow{"OnePointZeroZeroFive", 1.005, 2, kAway, kPlain, "1.00"},
                             FixedRow{"TwoPointSixSevenFive", 2.675, 2, kAway, kPlain, "2.67"},
                             FixedRow{"OnePointFourFive", 1.45, 1, kAway, kPlain, "1.4"},
                             FixedRow{"ZeroPointZeroFourFive", 0.045, 2, kAway, kPlain, "0.04"},
                             FixedRow{"NineNineNineFive", 9.995, 2, kAway, kPlain, "9.99"},
                             // Stored just above the tie.
                             FixedRow{"StoredAboveTieEven", 2.345, 2, kEven, kPlain, "2.35"},
                             FixedRow{"StoredBelowTieAway", 0.015, 2, kAway, kPlain, "0.01"},
                             FixedRow{"HalfToZeroDecimalsAway", 0.5, 0, kAway, kPlain, "1"},
                             FixedRow{"HalfToZeroDecimalsEven", 0.5, 0, kEven, kPlain, "0"},
                             FixedRow{"OneAndHalfEven", 1.5, 0, kEven, kPlain, "2"},
                             FixedRow{"TwoAndHalfEven", 2.5, 0, kEven, kPlain, "2"},
                             FixedRow{"MinusHalfAway", -0.5, 0, kAway, kPlain, "-1"},
                             FixedRow{"MinusHalfEvenPlain", -0.5, 0, kEven, kPlain, "0"},
                             FixedRow{"MinusHalfEvenKeepSign", -0.5, 0, kEven, kKeep, "-0"},
                             FixedRow{"CarryIntoNewDigit", 999.9999, 2, kAway, kPlain, "1000.00"},
                             FixedRow{"CarryThroughPoint", 9.9951, 2, kAway, kPlain, "10.00"},
                             FixedRow{"NegativeCarry", -9.9951, 2, kAway, kPlain, "-10.00"},
                             FixedRow{"TruncatePositive", 1.999, 2, kTrunc, kPlain, "1.99"},
                             FixedRow{"TruncateNegative", -1.999, 2, kTrunc, kPlain, "-1.99"},
                             FixedRow{"TruncateToNegativeZero", -0.009, 2, kTrunc, kPlain, "0.00"},
                             FixedRow{"Zero", 0.0, 2, kAway, kPlain, "0.00"},
                             FixedRow{"NegativeZeroPlain", -0.0, 2, kAway, kPlain, "0.00"},
                             FixedRow{"NegativeZeroKeepSign", -0.0, 2, kAway, kKeep, "-0.00"},
                             FixedRow{"TinyNegativePlain", -0.001, 2, kAway, kPlain, "0.00"},
                             FixedRow{"TinyNegativeKeepSign", -0.001, 2, kAway, kKeep, "-0.00"},
                             FixedRow{"NegativeJustAboveHalfCent", -0.005, 2, kAway, kPlain, "-0.01"},
                             FixedRow{"NegativeBelowHalfCent", -0.004, 2, kAway, kPlain, "0.00"},
                             FixedRow{"ZeroDecimals", 123.456, 0, kAway, kPlain, "123"},
                             FixedRow{"NineDecimals", 0.1, 9, kAway, kPlain, "0.100000000"},
                             FixedRow{"NineDecimalsRoundUp", 0.123456789, 9, kAway, kPlain, "0.123456789"},
                             FixedRow{"SmallestSubnormal", 5e-324, 9, kAway, kPlain, "0.000000000"},
                             FixedRow{"LargeValuePrintsFully", 1e20, 2, kAway, kPlain, "100000000000000000000.00"},
                             FixedRow{"TwoTo53PlusTwo", 9007199254740994.0, 1, kAway, kPlain, "9007199254740994.0"},
                             FixedRow{"Money", 1234.5, 2, kAway, kPlain, "1234.50"},
                             FixedRow{"DecimalsAboveNineClamped", 0.1234567891, 12, kAway, kPlain, "0.123456789"},
                             FixedRow{"NegativeDecimalsClamped", 2.5, -1, kAway, kPlain, "3"},
                             FixedRow{"NaN", std::numeric_limits<double>::quiet_NaN(), 2, kAway, kPlain, "nan"},
                             FixedRow{"Infinity", kInf, 2, kAway, kPlain, "inf"},
                             FixedRow{"MinusInfinity", -kInf, 2, kAway, kPlain, "-inf"}),
                         [](const testing::TestParamInfo<FixedRow>& info) { return std::string(info.param.name); });

TEST(FormatFixed, PrintsTheLargestDoubleInFull) {
  // Uses the default rounding and sign handling.
  const std::string text = formatFixed(std::numeric_limits<double>::max(), 2);
  // 309 integer digits plus ".00" makes 312 characters.
  EXPECT_EQ(text.size(), 309u + 3u);
  EXPECT_EQ(text.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  // With no decimals there is no point: a minus sign and 309 digits make 310.
  EXPECT_EQ(formatFixed(-std::numeric_limits<double>::max(), 0).size(), 310u);
}

// ---- integers ----------------------------------------------------------------------------------

TEST(FormatInt, PrintsPlainDecimalDigits) {
  EXPECT_EQ(formatInt(0), "0");
  EXPECT_EQ(formatInt(-1), "-1");
  EXPECT_EQ(formatInt(1234567), "1234567");
  EXPECT_EQ(formatInt(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
  // The minimum, whose magnitude has no int64 form, still prints in full.
  EXPECT_EQ(formatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(FormatGrouped, GroupsDigitsInThreesAfterTheSign) {
  // Groups of three are counted from the right with the sign before the first, and values of up to
  // three digits get no separator.
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "0"},
      {999, "999"},
      {-999, "-999"},
      {1000, "1,000"},
      {-1000, "-1,000"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-1234567, "-1,234,567"},
      {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, expected] : rows) {
    EXPECT_EQ(formatGrouped(value), expected) << value;
  }
}

struct ParseIntRow {
  const char* name;
  std::string input;
  // nullopt means the input must be rejected.
  std::optional<std::int64_t> expected;
};
void PrintTo(const ParseIntRow& row, std::ostream* os) { *os << row.name; }

class ParseIntTable : public testing::TestWithParam<ParseIntRow> {};

// Takes an optional minus and ASCII digits only, leading zeros allowed.
TEST_P(ParseIntTable, AcceptsOnlyPlainDecimalIntegers) { EXPECT_EQ(parseInt(GetParam().input), GetParam().expected); }

// Values one past either int64 end are rejected, not clamped; a plus sign, spaces, hex, fractions,
// exponents, separators and full-width digits are refused, and a trailing NUL counts as a
// character, so "1" followed by NUL fails.
INSTANTIATE_TEST_SUITE_P(
    Text, ParseIntTable,
    testing::Values(ParseIntRow{"Zero", "0", 0}, ParseIntRow{"MinusZero", "-0", 0}, ParseIntRow{"Positive", "42", 42},
                    ParseIntRow{"Negative", "-42", -42}, ParseIntRow{"LeadingZeros", "007", 7},
                    ParseIntRow{"Int64Max", "9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                    ParseIntRow{"Int64Min", "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                    ParseIntRow{"OneAboveInt64Max", "9223372036854775808", std::nullopt},
                    ParseIntRow{"OneBelowInt64Min", "-9223372036854775809", std::nullopt},
                    ParseIntRow{"ManyDigits", "123456789012345678901234567890", std::nullopt},
                    ParseIntRow{"Empty", "", std::nullopt}, ParseIntRow{"OnlyMinus", "-", std::nullopt},
                    ParseIntRow{"Plus", "+1", std::nullopt}, ParseIntRow{"DoubleMinus", "--1", std::nullopt},
                    ParseIntRow{"LeadingSpace", " 1", std::nullopt}, ParseIntRow{"TrailingSpace", "1 ", std::nullopt},
                    ParseIntRow{"SpaceAfterMinus", "- 1", std::nullopt},
                    ParseIntRow{"Hexadecimal", "0x1", std::nullopt}, ParseIntRow{"Fraction", "1.0", std::nullopt},
                    ParseIntRow{"Exponent", "1e3", std::nullopt}, ParseIntRow{"Grouped", "1,000", std::nullopt},
                    ParseIntRow{"FullWidthDigit", "\xEF\xBC\x91", std::nullopt},
                    ParseIntRow{"TrailingNul", std::string("1\0", 2), std::nullopt}),
    [](const testing::TestParamInfo<ParseIntRow>& info) { return std::string(info.param.name); });

struct ParseDecimalRow {
  const char* name;
  std::string input;
  std::optional<double> expected;
};
void PrintTo(const ParseDecimalRow& row, std::ostream* os) { *os << row.name; }

class ParseDecimalTable : public testing::TestWithParam<ParseDecimalRow> {};

// EXPECT_EQ cannot tell 0.0 from -0.0, which compare equal, so the sign of a zero result is
// checked apart.
TEST_P(ParseDecimalTable, AcceptsOnlyPlainDecimalNumbers) {
  const auto result = parseDecimal(GetParam().input);
  EXPECT_EQ(result, GetParam().expected);
  if (result) {
    EXPECT_FALSE(*result == 0 && std::signbit(*result)) << "negative zero";
  }
}

// A point may stand at either end, but at least one digit is needed, so "." and "-." fail. An
// integer too large for int64 still parses as a double, while a value beyond double range is
// rejected rather than turned into infinity. Exponents, hex floats, inf, nan, separators and
// spaces are all refused.
INSTANTIATE_TEST_SUITE_P(
    Text, ParseDecimalTable,
    testing::Values(
        ParseDecimalRow{"Integer", "12", 12.0}, ParseDecimalRow{"Fraction", "12.5", 12.5},
        ParseDecimalRow{"NegativeFraction", "-0.5", -0.5}, ParseDecimalRow{"NearestDouble", "0.1", 0.1},
        ParseDecimalRow{"LeadingPoint", ".5", 0.5}, ParseDecimalRow{"NegativeLeadingPoint", "-.5", -0.5},
        ParseDecimalRow{"TrailingPoint", "5.", 5.0}, ParseDecimalRow{"LeadingZeros", "007.50", 7.5},
        ParseDecimalRow{"MinusZeroIsZero", "-0", 0.0}, ParseDecimalRow{"MinusZeroFractionIsZero", "-0.000", 0.0},
        ParseDecimalRow{"LongInteger", "123456789012345678901234567890", 123456789012345678901234567890.0},
        ParseDecimalRow{"Empty", "", std::nullopt}, ParseDecimalRow{"OnlyMinus", "-", std::nullopt},
        ParseDecimalRow{"OnlyPoint", ".", std::nullopt}, ParseDecimalRow{"MinusPoint", "-.", std::nullopt},
        ParseDecimalRow{"Plus", "+1", std::nullopt}, ParseDecimalRow{"Exponent", "1e3", std::nullopt},
        ParseDecimalRow{"UpperExponent", "1E3", std::nullopt}, ParseDecimalRow{"HexFloat", "0x1p3", std::nullopt},
        ParseDecimalRow{"Infinity", "inf", std::nullopt}, ParseDecimalRow{"MinusInfinity", "-inf", std::nullopt},
        ParseDecimalRow{"InfinityWord", "Infinity", std::nullopt}, ParseDecimalRow{"NaN", "nan", std::nullopt},
        ParseDecimalRow{"Grouped", "1,000", std::nullopt}, ParseDecimalRow{"DecimalComma", "1,5", std::nullopt},
        ParseDecimalRow{"TwoPoints", "1.2.3", std::nullopt}, ParseDecimalRow{"LeadingSpace", " 1", std::nullopt},
        ParseDecimalRow{"TrailingSpace", "1 ", std::nullopt},
        ParseDecimalRow{"BeyondDouble", "1" + std::string(400, '0'), std::nullopt}),
    [](const testing::TestParamInfo<ParseDecimalRow>& info) { return std::string(info.param.name); });

// ---- locale independence -----------------------------------------------------------------------

// GTK calls setlocale(LC_ALL, ""), so a user with a decimal-comma locale must still get '.'.
class DecimalCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    // setlocale with nullptr only queries; the name is copied because later calls may overwrite
    // the returned text.
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8", "C.UTF-8"}) {
      // A locale may install without using a comma, so the active decimal point is checked after
      // each switch.
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point == std::string(",")) {
        return;
      }
    }
    // Restores the starting locale before the test is skipped.
    std::setlocale(LC_ALL, saved_.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed (see `locale -a`)";
  }

  // Later tests run in the locale this one started with.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(DecimalCommaLocale, NumbersStillUseThePoint) {
  // Confirms the comma locale is active, so the checks below mean something.
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(formatFixed(1234.5, 2), "1234.50");
  // The same result as the table row, with a point despite the locale.
  EXPECT_EQ(formatFixed(-0.125, 2, Rounding::halfToEven), "-0.12");
  // Grouping always uses commas, whatever the locale's separator.
  EXPECT_EQ(formatGrouped(1234567), "1,234,567");
  EXPECT_EQ(parseDecimal("12.5"), 12.5);
  // A comma is not taken as a decimal point even where the locale uses one.
  EXPECT_EQ(parseDecimal("12,5"), std::nullopt);
  EXPECT_EQ(parseInt("1234"), 1234);
}

}  // namespace
}  // namespace jix::platform::text
