// The bounded parser against the classic cases of JSON conformance: every valid text gives exactly
// the value it spells (with integers kept apart from floats), every invalid one is refused for its
// reason, and none of them crashes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "platform/json.hpp"

namespace jix::platform::json {
namespace {

using K = ParseError::Kind;

// One mebibyte (1,048,576 bytes) sits far above every text in both tables; the largest,
// TenThousandObjects, is 10,000 × 5 + 1 + 10,000 = 60,001 bytes. No row is therefore refused as
// tooLarge, and each refusal comes from the cause the row names.
constexpr std::size_t kLimit = 1 << 20;

// Appends piece count times into one buffer reserved up front. For example, repeated(3, "[") gives
// "[[[", and a count of zero gives the empty string.
std::string repeated(std::size_t count, std::string_view piece) {
  std::string text;
  text.reserve(count * piece.size());
  for (std::size_t index = 0; index < count; ++index) text.append(piece);
  return text;
}

// A valid text and the value it must give.
struct ValidRow {
  // The name lambda after each instantiation turns this into the test's name, so it must be unique
  // within its table and hold only letters, digits and underscores.
  const char* name;
  std::string text;
  // Built with Value's own constructors and compared through dump(), not ==, so the number type of
  // every node counts.
  Value expected;
};
// Gives gtest the row's name to print, so a failure never prints the text or the expected value.
void PrintTo(const ValidRow& row, std::ostream* os) { *os << row.name; }

class JsonConformanceValid : public testing::TestWithParam<ValidRow> {};

TEST_P(JsonConformanceValid, AcceptsTheTextWithExactlyItsValue) {
  const ValidRow& row = GetParam();
  ParseError error;
  // The row's text goes through the public bounded parser with the one shared size limit; on a
  // refusal the reason is streamed into the failure message.
  const auto value = parse(row.text, kLimit, &error);
  ASSERT_TRUE(value.has_value()) << error.reason;
  // The library's own text keeps an integer apart from an integral float and -0.0 apart from 0.
  EXPECT_EQ(value->dump(), row.expected.dump());
}

// Keeps a double as a float Value even when it is integral. For example, floating(100.0) stays a
// float where Value(100) would be an integer, and the dump comparison tells the two apart.
Value floating(double number) { return Value(number); }

// Each row becomes its own test, so one wrong value names the exact case instead of stopping a
// loop.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonConformanceValid,
    testing::Values(
        ValidRow{"EmptyArray", "[]", Value::array()}, ValidRow{"EmptyObject", "{}", Value::object()},
        ValidRow{"Literals", "[true,false,null]", Value::array({true, false, nullptr})},
        ValidRow{"AllFourWhiteSpaces", " \t\n\r[ 1 , 2 ]\r\n\t ", Value::array({1, 2})},
        ValidRow{"SameKeyInSiblingObjects", "[{\"a\":1},{\"a\":2}]", Value::array({{{"a", 1}}, {{"a", 2}}})},
        ValidRow{"KeysDifferingInCaseOnly", "{\"k\":1,\"K\":2}", Value{{"k", 1}, {"K", 2}}},
        ValidRow{"EveryShortEscape", R"("\"\\\/\b\f\n\r\t")", Value("\"\\/\b\f\n\r\t")},
        ValidRow{"EscapedNulInsideAString", R"("a\u0000b")", Value(std::string("a\0b", 3))},
        ValidRow{"EscapesInEitherCase", R"("\u00e9\u00C9\u4E2d")", Value("éÉ中")},
        ValidRow{"EscapedSurrogatePair", R"("\ud83d\ude00")", Value("😀")},
        ValidRow{"DeleteIsNoControlCharacter", "\"\x7F\"", Value("\x7F")},
        ValidRow{"HighestCodePoint", "\"\xF4\x8F\xBF\xBF\"", Value("\xF4\x8F\xBF\xBF")},
        ValidRow{"NonCharacterIsStillText", "\"\xEF\xBF\xBF\"", Value("\xEF\xBF\xBF")},
        ValidRow{"ByteOrderMarkInsideAString", "\"\xEF\xBB\xBF\"", Value("\xEF\xBB\xBF")},
        ValidRow{"Zero", "0", Value(0)},
        // JSON has one zero among integers: "-0" is the integer 0, while "-0.0" keeps its sign.
        ValidRow{"MinusZero", "-0", Value(0)}, ValidRow{"MinusZeroFloat", "-0.0", floating(-0.0)},
        ValidRow{"MinusZeroExponent", "-0e-0", floating(-0.0)}, ValidRow{"ExponentMakesAFloat", "1E2", floating(100.0)},
        ValidRow{"SignedExponent", "[1e+2,25e-1]", Value::array({floating(100.0), floating(2.5)})},
        ValidRow{"LargestInt64", "9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
        ValidRow{"SmallestInt64", "-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        ValidRow{"LargestUint64", "18446744073709551615", Value(std::numeric_limits<std::uint64_t>::max())},
        ValidRow{"IntegerBeyondUint64BecomesAFloat", "18446744073709551616", floating(18446744073709551616.0)},
        ValidRow{"LargeButFiniteDouble", "1e308", floating(1e308)},
        ValidRow{"SmallestSubnormal", "4.9e-324", floating(4.9e-324)},
        // Below the smallest double a number rounds to zero, as every reader of doubles does.
        ValidRow{"UnderflowRoundsToZero", "1e-400", floating(0.0)},
        ValidRow{"SixtyFourDeep", repeated(kMaxDepth, "[") + repeated(kMaxDepth, "]"),
                 [] {
                   // The innermost empty array is level one, and every pass of the loop wraps it
                   // once more. For kMaxDepth = 3 this goes [] → [[]] → [[[]]], matching the
                   // kMaxDepth brackets of the text.
                   Value value = Value::array();
                   for (std::size_t level = 1; level < kMaxDepth; ++level) value = Value::array({value});
                   return value;
                 }()}),
    [](const testing::TestParamInfo<ValidRow>& info) { return std::string(info.param.name); });

// An invalid text and the reason it must be refused for.
struct InvalidRow {
  // As in the valid table, this becomes the test's name.
  const char* name;
  std::string text;
  // The Kind the parser must report; a refusal of the wrong kind fails just as an acceptance
  // would.
  K refusal;
};
void PrintTo(const InvalidRow& row, std::ostream* os) { *os << row.name; }

class JsonConformanceInvalid : public testing::TestWithParam<InvalidRow> {};

TEST_P(JsonConformanceInvalid, RefusesTheTextForItsReason) {
  const InvalidRow& row = GetParam();
  ParseError error;
  const auto value = parse(row.text, kLimit, &error);
  // gtest streams the message only when the assertion fails, and it fails only when a value came
  // back, so dereferencing value here is sound.
  ASSERT_FALSE(value.has_value()) << value->dump();
  // The reason is printed only to diagnose a wrong kind; its wording is not checked.
  EXPECT_EQ(error.kind, row.refusal) << error.reason;
}

// OneBeyondTheLimit mirrors SixtyFourDeep in the valid table: kMaxDepth levels pass and kMaxDepth
// + 1 are tooDeep. TenThousandUnclosedArrays expects tooDeep rather than syntax, so depth must be
// judged while reading, before the missing close is found. A bad hex escape is a syntax error,
// while a well-formed escape naming a lone or misordered surrogate is invalidUtf8.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonConformanceInvalid,
    testing::Values(
        // Structure.
        InvalidRow{"EmptyText", "", K::syntax}, InvalidRow{"WhiteSpaceOnly", " \n", K::syntax},
        InvalidRow{"TwoValues", "1 2", K::syntax}, InvalidRow{"TrailingCommaInArray", "[1,]", K::syntax},
        InvalidRow{"TrailingCommaInObject", "{\"a\":1,}", K::syntax}, InvalidRow{"LeadingComma", "[,1]", K::syntax},
        InvalidRow{"DoubleComma", "[1,,2]", K::syntax}, InvalidRow{"LoneCommaInObject", "{,}", K::syntax},
        InvalidRow{"MissingColon", "{\"a\" 1}", K::syntax}, InvalidRow{"UnquotedKey", "{a:1}", K::syntax},
        InvalidRow{"NumberAsKey", "{1:1}", K::syntax}, InvalidRow{"SingleQuotes", "['a']", K::syntax},
        InvalidRow{"LineComment", "[1]// note", K::syntax}, InvalidRow{"BlockComment", "/* note */[1]", K::syntax},
        InvalidRow{"CapitalisedLiteral", "True", K::syntax}, InvalidRow{"TruncatedLiteral", "[nul]", K::syntax},
        InvalidRow{"UnclosedString", "\"abc", K::syntax}, InvalidRow{"UnclosedObject", "{\"a\":1", K::syntax},
        InvalidRow{"VerticalTabIsNoWhiteSpace", "\v[]", K::syntax},
        InvalidRow{"FormFeedIsNoWhiteSpace", "[]\f", K::syntax},
        InvalidRow{"NoBreakSpaceIsNoWhiteSpace", "\xC2\xA0[]", K::syntax},
        InvalidRow{"ByteOrderMarkBeforeTheText", "\xEF\xBB\xBF{}", K::syntax},
        InvalidRow{"ByteOrderMarkBetweenValues", "[1,\xEF\xBB\xBF 2]", K::syntax},
        // Numbers.
        InvalidRow{"LeadingZero", "01", K::syntax}, InvalidRow{"NegativeLeadingZero", "-01", K::syntax},
        InvalidRow{"DoubleZero", "[00]", K::syntax}, InvalidRow{"LeadingPlus", "+1", K::syntax},
        InvalidRow{"BareFraction", ".5", K::syntax}, InvalidRow{"EmptyFraction", "5.", K::syntax},
        InvalidRow{"EmptyExponent", "1e", K::syntax}, InvalidRow{"SignOnlyExponent", "1e+", K::syntax},
        InvalidRow{"LoneMinus", "-", K::syntax}, InvalidRow{"Hexadecimal", "0x10", K::syntax},
        InvalidRow{"NaN", "NaN", K::syntax}, InvalidRow{"Infinity", "[Infinity]", K::syntax},
        InvalidRow{"NegativeInfinity", "-Infinity", K::syntax},
        InvalidRow{"BeyondDouble", "1e309", K::numberOutOfRange},
        InvalidRow{"NegativeBeyondDouble", "[-1e309]", K::numberOutOfRange},
        InvalidRow{"LongMantissaBeyondDouble", "1" + std::string(400, '0'), K::numberOutOfRange},
        // Strings: escapes and control characters.
        InvalidRow{"RawNul", std::string("\"a\0\"", 4), K::syntax},
        InvalidRow{"RawStartOfHeading", "\"\x01\"", K::syntax}, InvalidRow{"RawUnitSeparator", "\"\x1F\"", K::syntax},
        InvalidRow{"RawTab", "\"a\tb\"", K::syntax}, InvalidRow{"RawLineFeed", "\"a\nb\"", K::syntax},
        InvalidRow{"RawCarriageReturn", "\"a\rb\"", K::syntax}, InvalidRow{"UnknownEscape", R"("\x41")", K::syntax},
        InvalidRow{"EscapedApostrophe", R"("\'")", K::syntax}, InvalidRow{"CapitalUEscape", R"("\U0041")", K::syntax},
        InvalidRow{"ShortUnicodeEscape", R"("\u12")", K::syntax},
        InvalidRow{"NonHexUnicodeEscape", R"("\u12G4")", K::syntax},
        // Lone and misordered surrogates.
        InvalidRow{"LoneHighSurrogate", R"("\ud800")", K::invalidUtf8},
        InvalidRow{"LoneLowSurrogate", R"("\udfff")", K::invalidUtf8},
        InvalidRow{"HighSurrogateThenLetter", R"("\ud800\u0041")", K::invalidUtf8},
        InvalidRow{"TwoHighSurrogates", R"("\ud800\ud800")", K::invalidUtf8},
        InvalidRow{"SurrogatesReversed", R"("\udc00\ud800")", K::invalidUtf8},
        InvalidRow{"LoneSurrogateInKey", R"({"\ud800":1})", K::invalidUtf8},
        InvalidRow{"SurrogateEncodedAsUtf8", "\"\xED\xA0\x80\"", K::invalidUtf8},
        // Ill-formed and overlong UTF-8.
        InvalidRow{"OverlongNul", "\"\xC0\x80\"", K::invalidUtf8},
        InvalidRow{"OverlongTwoByte", "\"\xC1\xBF\"", K::invalidUtf8},
        InvalidRow{"OverlongThreeByte", "\"\xE0\x80\xAF\"", K::invalidUtf8},
        InvalidRow{"OverlongThreeByteAtItsEdge", "\"\xE0\x9F\xBF\"", K::invalidUtf8},
        InvalidRow{"OverlongFourByte", "\"\xF0\x80\x80\xAF\"", K::invalidUtf8},
        InvalidRow{"OverlongFourByteAtItsEdge", "\"\xF0\x8F\xBF\xBF\"", K::invalidUtf8},
        InvalidRow{"BeyondU10FFFF", "\"\xF4\x90\x80\x80\"", K::invalidUtf8},
        InvalidRow{"LeadByteF5", "\"\xF5\x80\x80\x80\"", K::invalidUtf8},
        InvalidRow{"ByteFE", "\"\xFE\"", K::invalidUtf8},
        InvalidRow{"ContinuationWithoutLead", "\"\x80\"", K::invalidUtf8},
        InvalidRow{"TruncatedBeforeTheQuote", "\"\xE4\xB8\"", K::invalidUtf8},
        InvalidRow{"LeadByteThenAscii", "\"\xC3\x41\"", K::invalidUtf8},
        InvalidRow{"InvalidUtf8InKey", "{\"\xC0\xAF\":1}", K::invalidUtf8},
        // Duplicate keys, however they are spelled.
        InvalidRow{"DuplicateKey", "{\"a\":1,\"a\":2}", K::duplicateKey},
        InvalidRow{"DuplicateKeyWithAnotherType", "{\"a\":1,\"a\":\"1\"}", K::duplicateKey},
        InvalidRow{"DuplicateKeyThroughAnEscape", R"({"é":1,"\u00e9":2})", K::duplicateKey},
        InvalidRow{"DuplicateEmptyKey", "{\"\":1,\"\":2}", K::duplicateKey},
        InvalidRow{"DuplicateKeyInANestedObject", "[{\"b\":{\"c\":0,\"c\":0}}]", K::duplicateKey},
        // Nesting far beyond the limit, which would exhaust a recursive parser's stack.
        InvalidRow{"TenThousandArrays", repeated(10'000, "[") + repeated(10'000, "]"), K::tooDeep},
        InvalidRow{"TenThousandObjects", repeated(10'000, "{\"a\":") + "1" + repeated(10'000, "}"), K::tooDeep},
        InvalidRow{"TenThousandUnclosedArrays", repeated(10'000, "["), K::tooDeep},
        InvalidRow{"OneBeyondTheLimit", repeated(kMaxDepth + 1, "[") + repeated(kMaxDepth + 1, "]"), K::tooDeep}),
    [](const testing::TestParamInfo<InvalidRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jix::platform::json
