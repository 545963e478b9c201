/*
 * Tests the public JSON layer as its callers use it. parse has size and depth limits and refusal
 * reasons that never quote the input. forEachElement hands over a top-level array element by
 * element and must agree with parse. The strict converters asInt, asTruncatedInt, asDouble, asBool
 * and asString return nullopt instead of coercing. canonical and canonicalSize write sorted,
 * compact text and its exact length, ordered writes members in insertion order, and release frees
 * deep trees. ObjectReader reads typed members, throwing DecodeError that names the key but not
 * the value. The helpers parseOrDie and nested, and the limit kLimit, are shared by all the
 * groups.
 */
#include "platform/json.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jix::platform::json {
namespace {

// One mebibyte exceeds every input here; the largest, nested(100'000, "[", "", "]"), is 200,000
// bytes. Size therefore never preempts the refusal a row expects.
constexpr std::size_t kLimit = 1 << 20;

// Uses EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function returning a
// value. A failed parse is recorded, and a null Value comes back so the caller carries on.
Value parseOrDie(std::string_view text) {
  ParseError error;
  auto value = parse(text, kLimit, &error);
  EXPECT_TRUE(value.has_value()) << error.reason;
  return value.value_or(Value());
}

// Writes depth copies of open, then inner once, then depth copies of close, into a buffer reserved
// to the exact size. For example, nested(2, "{\"k\":", "1", "}") gives {"k":{"k":1}}.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  text.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t level = 0; level < depth; ++level) {
    text.append(open);
  }
  text.append(inner);
  for (std::size_t level = 0; level < depth; ++level) {
    text.append(close);
  }
  return text;
}

// ---- parse -------------------------------------------------------------------------------------

struct ParseRow {
  const char* name;
  std::string input;
  // Holding the Kind, not just a flag, lets a row catch a refusal for the wrong reason.
  std::optional<ParseError::Kind> refusal;  // nullopt: accepted
};
void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.name; }

class ParseTable : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseTable, AcceptsOrRefusesForTheRightReason) {
  const ParseRow& row = GetParam();
  ParseError error;
  const auto value = parse(row.input, kLimit, &error);
  // Accepted rows check only that a value came back; the exact built values are covered in the
  // conformance tests.
  if (!row.refusal) {
    EXPECT_TRUE(value.has_value()) << error.reason;
    return;
  }
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(error.kind, *row.refusal) << error.reason;
  // Every refusal must carry a reason, not only a kind.
  EXPECT_FALSE(error.reason.empty());
}

// A list read element by element is held to every rule of a whole parse: it takes exactly the
// arrays parse() takes, element for element, and refuses everything else, for the same reason
// when the text is an array. Each row is also tried as the one element of an array.
TEST_P(ParseTable, ForEachElementAgreesWithParse) {
  // The second text wraps the row in brackets, so non-array rows also pass through forEachElement
  // as a single element.
  for (const std::string& text : {GetParam().input, "[" + GetParam().input + "]"}) {
    // Some inputs run to 200,000 bytes, so the trace keeps only the first 40 characters.
    SCOPED_TRACE(text.size() > 40 ? text.substr(0, 40) + "..." : text);
    ParseError whole;
    const auto value = parse(text, kLimit, &whole);
    std::vector<Value> visited;
    ParseError error;
    // The callback copies every element and returns true, so the walk goes on to the end or to a
    // refusal.
    const bool read = forEachElement(
        text, kLimit, kMaxDepth,
        [&](Value& element) {
          visited.push_back(element);
          return true;
        },
        &error);
    // Where parse yields an array, the walk must succeed, and the visited elements rebuilt into an
    // array must equal that array.
    if (value && value->is_array()) {
      EXPECT_TRUE(read) << error.reason;
      EXPECT_EQ(Value(visited), *value);
      continue;
    }
    // Looks at the first byte that is not one of JSON's four white-space characters; an empty or
    // all-space text opens nothing.
    const bool opensAnArray =
        text.find_first_not_of(" \t\r\n") != std::string::npos && text[text.find_first_not_of(" \t\r\n")] == '[';
    ASSERT_FALSE(read);
    // A text that parses to a non-array, or that does not open with '[', is refused as syntax.
    // Otherwise the walk must give parse's own kind. For example, "\"x\"" is syntax, while "[" + a
    // 100,000-deep row + "]" must be tooDeep, just as parse says.
    EXPECT_EQ(error.kind, value || !opensAnArray ? ParseError::Kind::syntax : whole.kind) << error.reason;
    EXPECT_FALSE(error.reason.empty());
  }
}

using K = ParseError::Kind;

// For MixedOneBeyondDepthLimit, each "[{\"k\":" piece opens two levels, and the inner "[]" adds
// one more. With an even kMaxDepth, kMaxDepth / 2 pieces reach the limit and the "[]" goes one
// beyond it.
INSTANTIATE_TEST_SUITE_P(
    Json, ParseTable,
    testing::Values(
        ParseRow{"EmptyObject", "{}", std::nullopt}, ParseRow{"ScalarAtTopLevel", "\"x\"", std::nullopt},
        ParseRow{"WhiteSpaceAround", " \t\r\n{\"a\":[1,2]}\n ", std::nullopt},
        ParseRow{"SameKeyInSiblingObjects", "[{\"a\":1},{\"a\":2}]", std::nullopt},
        ParseRow{"SameKeyInParentAndChild", "{\"a\":{\"a\":1}}", std::nullopt},
        ParseRow{"KeysDifferingOnlyInCase", "{\"a\":1,\"A\":2}", std::nullopt},
        ParseRow{"ValidMultiByteText", "{\"桌\":\"莊閒和😀\"}", std::nullopt},
        ParseRow{"EscapedSurrogatePair", "\"\\ud83d\\ude00\"", std::nullopt},
        ParseRow{"HugeIntegerBecomesFloat", "18446744073709551616", std::nullopt},

        ParseRow{"Empty", "", K::syntax}, ParseRow{"OnlyWhiteSpace", "  ", K::syntax},
        ParseRow{"Unclosed", "{\"a\":1", K::syntax}, ParseRow{"TrailingGarbage", "{\"a\":1}x", K::syntax},
        ParseRow{"SecondDocument", "[1] [2]", K::syntax}, ParseRow{"ExtraClosingBrace", "{}}", K::syntax},
        ParseRow{"TrailingNul", std::string("[1]\0", 4), K::syntax},
        ParseRow{"GarbageAfterNul", std::string("[1]\0garbage", 11), K::syntax},
        ParseRow{"RawNulInString", std::string("\"a\0b\"", 5), K::syntax}, ParseRow{"TrailingComma", "[1,]", K::syntax},
        ParseRow{"SingleQuotes", "{'a':1}", K::syntax}, ParseRow{"Comment", "// note\n1", K::syntax},
        ParseRow{"NaNLiteral", "NaN", K::syntax}, ParseRow{"InfinityLiteral", "[Infinity]", K::syntax},
        ParseRow{"LeadingZero", "01", K::syntax}, ParseRow{"RawControlCharacterInString", "\"a\nb\"", K::syntax},
        ParseRow{"ByteOrderMark", "\xEF\xBB\xBF{}", K::syntax},

        ParseRow{"InvalidByte", "\"\xFF\"", K::invalidUtf8}, ParseRow{"OverlongSlash", "\"\xC0\xAF\"", K::invalidUtf8},
        ParseRow{"EncodedSurrogate", "\"\xED\xA0\x80\"", K::invalidUtf8},
        ParseRow{"BeyondU10FFFF", "\"\xF4\x90\x80\x80\"", K::invalidUtf8},
        ParseRow{"TruncatedSequence", "\"\xE4\xB8\"", K::invalidUtf8},
        ParseRow{"InvalidUtf8InKey", "{\"\xFF\":1}", K::invalidUtf8},
        ParseRow{"LoneHighSurrogateEscape", "\"\\ud800\"", K::invalidUtf8},
        ParseRow{"LoneLowSurrogateEscape", "\"\\udc00\"", K::invalidUtf8},

        ParseRow{"NumberBeyondDouble", "[1e400]", K::numberOutOfRange},
        ParseRow{"NegativeNumberBeyondDouble", "-1e400", K::numberOutOfRange},

        ParseRow{"DuplicateKey", "{\"a\":1,\"a\":2}", K::duplicateKey},
        ParseRow{"DuplicateKeyWithSameValue", "{\"a\":1,\"a\":1}", K::duplicateKey},
        ParseRow{"DuplicateKeySpelledWithEscape", "{\"a\":1,\"\\u0061\":2}", K::duplicateKey},
        ParseRow{"DuplicateKeyDeepInside", "{\"x\":[{\"y\":{\"b\":null,\"c\":0,\"b\":null}}]}", K::duplicateKey},
        ParseRow{"DuplicateKeyAfterNestedObjectWithSameKey", "{\"a\":{\"a\":1},\"a\":2}", K::duplicateKey},

        ParseRow{"ArraysAtDepthLimit", nested(kMaxDepth, "[", "", "]"), std::nullopt},
        ParseRow{"ObjectsAtDepthLimit", nested(kMaxDepth, "{\"k\":", "1", "}"), std::nullopt},
        ParseRow{"ArraysOneBeyondDepthLimit", nested(kMaxDepth + 1, "[", "", "]"), K::tooDeep},
        ParseRow{"ObjectsOneBeyondDepthLimit", nested(kMaxDepth + 1, "{\"k\":", "1", "}"), K::tooDeep},
        ParseRow{"MixedOneBeyondDepthLimit", nested(kMaxDepth / 2, "[{\"k\":", "[]", "}]"), K::tooDeep},
        // Would exhaust the stack of a recursive parser or of a recursive destructor.
        ParseRow{"HundredThousandUnclosedArrays", std::string(100'000, '['), K::tooDeep},
        ParseRow{"HundredThousandClosedArrays", nested(100'000, "[", "", "]"), K::tooDeep}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(JsonParse, SizeLimitAllowsExactlyMaxBytes) {
  // The limit is inclusive: exactly 7 bytes pass at a limit of 7 and fail at 6.
  const std::string text = "[\"abc\"]";  // 7 bytes
  EXPECT_TRUE(parse(text, text.size()).has_value());

  ParseError error;
  EXPECT_FALSE(parse(text, text.size() - 1, &error).has_value());
  EXPECT_EQ(error.kind, ParseError::Kind::tooLarge);
}

TEST(JsonParse, ATighterDepthLimitAllowsExactlyThatDepthAndNeverMoreThanTheGlobalOne) {
  // The fourth argument narrows the depth for this call, and a null error pointer is allowed.
  EXPECT_TRUE(parse(nested(4, "[", "", "]"), kLimit, 4, nullptr).has_value());

  ParseError error;
  EXPECT_FALSE(parse(nested(5, "[", "", "]"), kLimit, 4, &error).has_value());
  EXPECT_EQ(error.kind, ParseError::Kind::tooDeep);

  // Asking for twice the global depth still refuses kMaxDepth + 1 levels, so the global limit caps
  // any request.
  EXPECT_FALSE(parse(nested(kMaxDepth + 1, "[", "", "]"), kLimit, kMaxDepth * 2, &error).has_value());
  EXPECT_EQ(error.kind, ParseError::Kind::tooDeep);
}

TEST(JsonParse, SizeIsCheckedBeforeSyntax) {
  ParseError error;
  // The 15-byte text is invalid JSON too, but the report is tooLarge, so the size is judged before
  // a byte is parsed.
  EXPECT_FALSE(parse("not json at all", 3, &error).has_value());
  EXPECT_EQ(error.kind, ParseError::Kind::tooLarge);
}

TEST(JsonParse, ReasonNeverQuotesTheInput) {
  // The three texts fail for syntax, invalid UTF-8 and a duplicate key, each with the secret
  // beside the fault, where a reason quoting context would pick it up.
  const std::string secrets[] = {
      "{\"password\":\"hunter2\" x}",
      "{\"password\":\"hunter2\xFF\"}",
      "{\"hunter2\":1,\"hunter2\":2}",
  };
  for (const std::string& text : secrets) {
    ParseError error;
    EXPECT_FALSE(parse(text, kLimit, &error).has_value());
    EXPECT_EQ(error.reason.find("hunter2"), std::string::npos) << error.reason;
  }
}

TEST(JsonParse, ErrorPointerMayBeNull) {
  // Without an error pointer, both a syntax refusal and a size refusal still come back empty.
  EXPECT_FALSE(parse("{", kLimit).has_value());
  EXPECT_FALSE(parse("{}", 1).has_value());
}

TEST(JsonParse, BuildsTheValueWithNumberKindsKept) {
  const Value value = parseOrDie(R"({"i":-3,"u":3,"f":3.0,"s":"中","b":false,"n":null,"a":[1,[2]],"o":{"k":{}}})");
  // A negative integer is signed while a non-negative one comes out unsigned, so "i" and "u"
  // differ in type as well as sign.
  EXPECT_TRUE(value["i"].is_number_integer());
  EXPECT_TRUE(value["u"].is_number_unsigned());
  EXPECT_TRUE(value["f"].is_number_float());
  EXPECT_EQ(value["s"], "中");
  EXPECT_EQ(value["b"], false);
  EXPECT_TRUE(value["n"].is_null());
  EXPECT_EQ(value["a"][1][0], 2);
  EXPECT_TRUE(value["o"]["k"].is_object());
  // Eight counts only the top-level members, not the nested ones.
  EXPECT_EQ(value.size(), 8u);
}

// ---- strict conversions ------------------------------------------------------------------------

struct IntRow {
  const char* name;
  const char* json;
  // nullopt means asInt must refuse the value.
  std::optional<std::int64_t> expected;
};
void PrintTo(const IntRow& row, std::ostream* os) { *os << row.name; }

class AsIntTable : public testing::TestWithParam<IntRow> {};

TEST_P(AsIntTable, AcceptsOnlyIntegralNumbersThatFitInt64) {
  const IntRow& row = GetParam();
  // Each value comes from real parsing, so integer, unsigned and float inputs reach asInt with the
  // types parse gives them.
  EXPECT_EQ(asInt(parseOrDie(row.json)), row.expected);
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Integral floats are accepted (3.0 → 3, 1.5e3 → 1500), but the range is exact at both ends.
// 9223372036854774784.0 is accepted and -2^63 as a float gives kMin. The next double on either
// side is refused, and an unsigned above int64's maximum is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Json, AsIntTable,
    testing::Values(IntRow{"Integer", "3", 3}, IntRow{"NegativeInteger", "-42", -42}, IntRow{"IntegralFloat", "3.0", 3},
                    IntRow{"IntegralFloatWithExponent", "1.5e3", 1500}, IntRow{"NegativeZeroInteger", "-0", 0},
                    IntRow{"NegativeZeroFloat", "-0.0", 0}, IntRow{"Fraction", "5.5", std::nullopt},
                    IntRow{"Tiny", "1e-7", std::nullopt}, IntRow{"Huge", "1e300", std::nullopt},
                    IntRow{"String", "\"3\"", std::nullopt}, IntRow{"Boolean", "true", std::nullopt},
                    IntRow{"Null", "null", std::nullopt}, IntRow{"Array", "[3]", std::nullopt},
                    IntRow{"Int64MaxAsInteger", "9223372036854775807", kMax},
                    IntRow{"Int64MinAsInteger", "-9223372036854775808", kMin},
                    IntRow{"OneAboveInt64MaxIsUnsigned", "9223372036854775808", std::nullopt},
                    IntRow{"Uint64Max", "18446744073709551615", std::nullopt},
                    // 9223372036854775807.0 is the double 2^63, one beyond the range.
                    IntRow{"Int64MaxAsFloatRoundsToTwoTo63", "9223372036854775807.0", std::nullopt},
                    IntRow{"LargestDoubleBelowTwoTo63", "9223372036854774784.0", 9223372036854774784},
                    IntRow{"MinusTwoTo63AsFloat", "-9223372036854775808.0", kMin},
                    IntRow{"NextDoubleBelowMinusTwoTo63", "-9223372036854777856.0", std::nullopt},
                    IntRow{"TwoTo64AsFloat", "1.8446744073709552e19", std::nullopt}),
    [](const testing::TestParamInfo<IntRow>& info) { return std::string(info.param.name); });

// Parsing refuses NaN, Infinity and 1e309, so these values can only be built directly from
// doubles.
TEST(JsonConversions, AsIntRefusesNonFiniteValuesBuiltInCode) {
  EXPECT_EQ(asInt(Value(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
  EXPECT_EQ(asInt(Value(std::numeric_limits<double>::infinity())), std::nullopt);
  EXPECT_EQ(asInt(Value(-std::numeric_limits<double>::infinity())), std::nullopt);
}

// Truncation goes toward zero: 12.9 → 12, -12.9 → -12 and -0.5 → 0. The range bounds are the same
// as asInt's, and non-numbers are refused.
TEST(JsonConversions, AsTruncatedIntCutsFractionsAndRefusesWhatNoInt64Holds) {
  struct Row {
    const char* name;
    Value value;
    std::optional<std::int64_t> expected;
  };
  const Row rows[] = {
      {"integer", parseOrDie("1700000000123"), 1'700'000'000'123},
      {"fraction", parseOrDie("12.9"), 12},
      {"negative fraction", parseOrDie("-12.9"), -12},
      {"just below zero", parseOrDie("-0.5"), 0},
      {"largest int64 as integer", parseOrDie("9223372036854775807"), kMax},
      {"smallest int64 as integer", parseOrDie("-9223372036854775808"), kMin},
      {"above int64 as unsigned", parseOrDie("18446744073709551615"), std::nullopt},
      {"-2^63 as float", parseOrDie("-9223372036854775808.0"), kMin},
      {"2^63 as float", parseOrDie("9223372036854775808.0"), std::nullopt},
      {"1e300", parseOrDie("1e300"), std::nullopt},
      {"-1e300", parseOrDie("-1e300"), std::nullopt},
      {"NaN built in code", Value(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {"infinity built in code", Value(std::numeric_limits<double>::infinity()), std::nullopt},
      {"text", parseOrDie("\"5\""), std::nullopt},
      {"boolean", parseOrDie("true"), std::nullopt},
      {"null", parseOrDie("null"), std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(asTruncatedInt(row.value), row.expected) << row.name;
  }
}

TEST(JsonConversions, AsDoubleAcceptsFiniteNumbersOnly) {
  EXPECT_EQ(asDouble(parseOrDie("5.5")), 5.5);
  EXPECT_EQ(asDouble(parseOrDie("-3")), -3.0);
  // An unsigned value is accepted and becomes the nearest double, 2^64.
  EXPECT_EQ(asDouble(parseOrDie("18446744073709551615")), 18446744073709551615.0);
  EXPECT_EQ(asDouble(parseOrDie("1e300")), 1e300);
  EXPECT_EQ(asDouble(Value(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
  EXPECT_EQ(asDouble(Value(std::numeric_limits<double>::infinity())), std::nullopt);
  EXPECT_EQ(asDouble(parseOrDie("\"1\"")), std::nullopt);
  EXPECT_EQ(asDouble(parseOrDie("true")), std::nullopt);
  EXPECT_EQ(asDouble(parseOrDie("null")), std::nullopt);
}

TEST(JsonConversions, AsBoolAcceptsOnlyTrueAndFalse) {
  EXPECT_EQ(asBool(parseOrDie("true")), true);
  EXPECT_EQ(asBool(parseOrDie("false")), false);
  // Neither numbers, a string spelling true, null nor an array count as booleans.
  for (const char* other : {"0", "1", "\"true\"", "null", "[]"}) {
    EXPECT_EQ(asBool(parseOrDie(other)), std::nullopt) << other;
  }
}

TEST(JsonConversions, AsStringAcceptsOnlyStrings) {
  // The empty string is a value, not a refusal.
  EXPECT_EQ(asString(parseOrDie("\"\"")), "");
  EXPECT_EQ(asString(parseOrDie("\"莊\"")), "莊");
  for (const char* other : {"1", "null", "false", "[\"a\"]", "{}"}) {
    EXPECT_EQ(asString(parseOrDie(other)), std::nullopt) << other;
  }
}

// ---- canonical ---------------------------------------------------------------------------------

struct CanonicalRow {
  const char* name;
  std::string input;
  std::string expected;
};
void PrintTo(const CanonicalRow& row, std::ostream* os) { *os << row.name; }

class CanonicalTable : public testing::TestWithParam<CanonicalRow> {};

TEST_P(CanonicalTable, WritesTheCanonicalFormAndReadsItBack) {
  const CanonicalRow& row = GetParam();
  const Value value = parseOrDie(row.input);
  // canonical output is checked three ways: its exact bytes, its length against canonicalSize, and
  // its stability under a reparse.
  const std::string written = canonical(value);
  EXPECT_EQ(written, row.expected);
  // The size a byte limit counts is that of the same text, without writing it.
  EXPECT_EQ(canonicalSize(value), written.size());
  // The canonical form is a fixed point: parsing it and writing it again changes nothing.
  EXPECT_EQ(canonical(parseOrDie(written)), written);
}

// Keys sort by raw bytes: "" < "B" (0x42) < "a" (0x61) < "aa" < "b" < "é" (0xC3...) < "中"
// (0xE4...). Integral floats print as integers, also beyond 2^53, until the 1e20 case switches to
// exponent form. A fraction prints in the shortest form that reads back the same double, and only
// '"', '\' and control characters are escaped.
INSTANTIATE_TEST_SUITE_P(
    Json, CanonicalTable,
    testing::Values(CanonicalRow{"CompactAndSorted", "{ \"b\" : 1 , \"a\" : [ 1 , 2 ] }", R"({"a":[1,2],"b":1})"},
                    CanonicalRow{"SortedByBytes", R"({"b":1,"a":2,"B":3,"é":4,"中":5,"aa":6,"":7})",
                                 R"({"":7,"B":3,"a":2,"aa":6,"b":1,"é":4,"中":5})"},
                    CanonicalRow{"NestedSorting", R"([{"z":{"y":1,"x":2}},{}])", R"([{"z":{"x":2,"y":1}},{}])"},
                    CanonicalRow{"Literals", "[true,false,null]", "[true,false,null]"},
                    CanonicalRow{"IntegralFloat", "3.0", "3"}, CanonicalRow{"IntegralFloatWithExponent", "1E2", "100"},
                    CanonicalRow{"NegativeIntegralFloat", "-12.000", "-12"},
                    CanonicalRow{"NegativeZeroFloat", "-0.0", "0"}, CanonicalRow{"NegativeZeroInteger", "-0", "0"},
                    CanonicalRow{"TwoTo53AsFloat", "9007199254740992.0", "9007199254740992"},
                    CanonicalRow{"MinusTwoTo53AsFloat", "-9007199254740992.0", "-9007199254740992"},
                    CanonicalRow{"IntegralFloatBeyondTwoTo53", "9007199254740994.0", "9007199254740994"},
                    CanonicalRow{"LargeIntegralFloat", "100000000000000000000.0", "1e+20"},
                    CanonicalRow{"ShortestFraction", "0.1", "0.1"},
                    CanonicalRow{"ShortestOfLongInput", "0.30000000000000000000001", "0.3"},
                    CanonicalRow{"NegativeFraction", "-2.5", "-2.5"}, CanonicalRow{"LargeFloat", "1e300", "1e+300"},
                    CanonicalRow{"SmallFloat", "1.5e-7", "1.5e-07"},
                    CanonicalRow{"Uint64Max", "18446744073709551615", "18446744073709551615"},
                    CanonicalRow{"Int64Min", "-9223372036854775808", "-9223372036854775808"},
                    CanonicalRow{"Escapes", R"("\"\\\/\b\f\n\r\t\u0001\u001f")", R"("\"\\/\b\f\n\r\t\u0001\u001f")"},
                    CanonicalRow{"UnicodeWrittenAsIs", R"("\u00e9\u4e2d\ud83d\ude00")", "\"é中😀\""},
                    CanonicalRow{"LineSeparatorWrittenAsIs", R"("\u2028")", "\"\xE2\x80\xA8\""},
                    CanonicalRow{"DeleteWrittenAsIs", "\"\x7F\"", "\"\x7F\""}),
    [](const testing::TestParamInfo<CanonicalRow>& info) { return std::string(info.param.name); });

TEST(JsonCanonical, ReplacesInvalidUtf8InValuesBuiltInCode) {
  Value value = Value::object();
  // Invalid UTF-8 can only come from code, since parse refuses it. Here it sits in a key (a lone
  // 0xFF) and in a value (a sequence cut short after two bytes).
  value["a\xFF"] = std::string("x\xE4\xB8y");
  // Each bad spot is replaced by EF BF BD, the UTF-8 form of U+FFFD, so the written text parses
  // again.
  EXPECT_EQ(canonical(value), "{\"a\xEF\xBF\xBD\":\"x\xEF\xBF\xBDy\"}");
  EXPECT_EQ(canonicalSize(value), canonical(value).size());
  EXPECT_TRUE(parse(canonical(value), kLimit).has_value());
}

TEST(JsonCanonical, WritesNonFiniteFloatsBuiltInCodeAsNull) {
  const Value value = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  EXPECT_EQ(canonical(value), "[null,null]");
  // "[null,null]" is 11 bytes, and canonicalSize must count the null form, not the floats.
  EXPECT_EQ(canonicalSize(value), 11u);
}

TEST(JsonCanonical, SameDataInAnyOrderAndSpellingGivesSameBytes) {
  const std::string first = canonical(parseOrDie(R"({"id":7.0,"tags":["a"],"name":"\u6854"})"));
  const std::string second = canonical(parseOrDie("{\"name\" : \"桔\",\n\"tags\":[\"a\"], \"id\":7}"));
  EXPECT_EQ(first, second);
  // The 34 bytes are {"id":7,"name":"桔","tags":["a"]}, with 7.0 written as 7, the escape written
  // raw as three bytes, and the keys sorted.
  EXPECT_EQ(first.size(), 34u);  // byte limits count this form
}

TEST(JsonOrdered, KeepsTheMembersInTheOrderTheyWereAddedAndWritesCompact) {
  OrderedValue value = OrderedValue::object();
  value["schema"] = 1;
  value["origin"] = "https://t9.example";
  value["records"] = OrderedValue::array({OrderedValue{{"z", 1}, {"a", 2.5}}});
  value["needsReview"] = false;
  // Unlike canonical, no sorting is done: "schema" stays before "origin", and "z" before "a"
  // inside the record.
  EXPECT_EQ(ordered(value),
            R"({"schema":1,"origin":"https://t9.example","records":[{"z":1,"a":2.5}],"needsReview":false})");
}

// ---- release ------------------------------------------------------------------------------------

TEST(JsonForEachElement, HandsOverTheElementsBeforeARefusalAndStopsWhenTold) {
  std::vector<Value> visited;
  const auto keep = [&](Value& element) {
    visited.push_back(element);
    return true;
  };
  ParseError error;
  // Element 1 is handed over before the second element's duplicate key is found, so a caller may
  // already hold earlier elements when the walk fails.
  EXPECT_FALSE(forEachElement(R"([1,{"a":1,"a":2},3])", kLimit, kMaxDepth, keep, &error));
  EXPECT_EQ(error.kind, ParseError::Kind::duplicateKey);
  EXPECT_EQ(visited, std::vector<Value>{1});

  visited.clear();
  // With depth 2, [1] sits at the limit and is handed over; [3] inside [2,[3]] is the third level
  // and ends the walk as tooDeep.
  EXPECT_FALSE(forEachElement("[[1],[2,[3]]]", kLimit, 2, keep, &error));
  EXPECT_EQ(error.kind, ParseError::Kind::tooDeep);
  EXPECT_EQ(visited.size(), 1U);

  visited.clear();
  // The 7-byte text exceeds the limit of 6, so it is refused before any element is read.
  EXPECT_FALSE(forEachElement("[1,2,3]", 6, kMaxDepth, keep, &error));
  EXPECT_EQ(error.kind, ParseError::Kind::tooLarge);
  EXPECT_TRUE(visited.empty());

  // Told to stop: nothing after is read, and nothing was refused.
  int calls = 0;
  // A sentinel error shows that a stop asked for by the callback writes nothing to it.
  error = ParseError{"untouched", ParseError::Kind::internal};
  EXPECT_FALSE(forEachElement(
      "[1,2,x]", kLimit, kMaxDepth, [&](Value&) { return ++calls < 2; }, &error));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(error.reason, "untouched");

  // An exception thrown by the callback passes through forEachElement unchanged.
  EXPECT_THROW((void)forEachElement(
                   "[1]", kLimit, kMaxDepth, [](Value&) -> bool { throw DecodeError("bad record"); }, nullptr),
               DecodeError);
}

TEST(JsonRelease, LeavesAParsedTreeNull) {
  Value value = parseOrDie(R"({"a":[1,"two",{"b":[[],{}],"c":null}],"d":{"e":"f"},"g":true})");
  // A nested tree and a plain scalar alike end up null after release.
  release(value);
  EXPECT_TRUE(value.is_null());
  Value scalar = "text";
  release(scalar);
  EXPECT_TRUE(scalar.is_null());
}

// Trees built in code may nest deeper than parse() allows; below that depth the library's own
// destructor takes over, and nothing is left behind (the sanitizer build checks for leaks).
TEST(JsonRelease, FreesTreesNestedBeyondTheParseLimit) {
  Value value = Value::array();
  Value* innermost = &value;
  // Each pass adds an object and its "next" array, so the tree is 2 × 3 × kMaxDepth + 1 levels
  // deep. Each pointer is taken after the push into its own container, and later pushes go into a
  // different one.
  for (std::size_t depth = 0; depth < kMaxDepth * 3; ++depth) {
    innermost->push_back(Value::object());
    innermost = &innermost->back();
    (*innermost)["next"] = Value::array({std::string(40, 'x')});
    innermost = &(*innermost)["next"];
  }
  release(value);
  EXPECT_TRUE(value.is_null());
}

// ---- ObjectReader ------------------------------------------------------------------------------

class ObjectReaderTest : public testing::Test {
 protected:
  // value_ is declared before reader_, so it is built first. reader_ points into it, as the
  // optionalArray and optionalObject checks show by comparing addresses.
  Value value_ = parseOrDie(R"({
    "int": 3, "float": 3.0, "half": 5.5, "big": 1e300, "text": "secret-value", "flag": true,
    "nothing": null, "list": [1], "map": {"k": 1}
  })");
  ObjectReader reader_{value_};

  // Returns the DecodeError message, or records a failure and returns an empty string when nothing
  // is thrown; any other exception passes through.
  template <typename Call>
  static std::string errorOf(Call call) {
    try {
      call();
    } catch (const DecodeError& error) {
      return error.what();
    }
    ADD_FAILURE() << "no DecodeError";
    return {};
  }
};

TEST_F(ObjectReaderTest, RefusesAnythingButAnObject) {
  // A string whose text looks like an object is still a string and is refused like the rest.
  for (const char* text : {"[]", "null", "1", "\"{}\""}) {
    const Value value = parseOrDie(text);
    EXPECT_THROW(ObjectReader{value}, DecodeError) << text;
  }
}

TEST_F(ObjectReaderTest, RequiredReadersReturnValuesOfTheExactType) {
  EXPECT_EQ(reader_.requireInt("int"), 3);
  // requireInt accepts the integral float 3.0, while requireDouble takes a finite double of any
  // size.
  EXPECT_EQ(reader_.requireInt("float"), 3);
  EXPECT_EQ(reader_.requireDouble("half"), 5.5);
  EXPECT_EQ(reader_.requireDouble("big"), 1e300);
  EXPECT_EQ(reader_.requireString("text"), "secret-value");
  EXPECT_TRUE(reader_.requireBool("flag"));
  EXPECT_EQ(reader_.requireArray("list").size(), 1u);
  EXPECT_EQ(reader_.requireObject("map").size(), 1u);
}

TEST_F(ObjectReaderTest, RequiredReadersThrowNamingTheKeyButNotTheValue) {
  struct Row {
    const char* key;
    std::function<void(const ObjectReader&)> call;
  };
  // The rows cover a missing key, a null member and each wrong type. "text" appears twice, so the
  // secret value is probed through two readers.
  const Row rows[] = {
      {"absent", [](const ObjectReader& r) { (void)r.requireInt("absent"); }},
      {"nothing", [](const ObjectReader& r) { (void)r.requireInt("nothing"); }},
      {"half", [](const ObjectReader& r) { (void)r.requireInt("half"); }},
      {"big", [](const ObjectReader& r) { (void)r.requireInt("big"); }},
      {"text", [](const ObjectReader& r) { (void)r.requireInt("text"); }},
      {"int", [](const ObjectReader& r) { (void)r.requireString("int"); }},
      {"text", [](const ObjectReader& r) { (void)r.requireDouble("text"); }},
      {"int", [](const ObjectReader& r) { (void)r.requireBool("int"); }},
      {"nothing", [](const ObjectReader& r) { (void)r.requireBool("nothing"); }},
      {"map", [](const ObjectReader& r) { (void)r.requireArray("map"); }},
      {"list", [](const ObjectReader& r) { (void)r.requireObject("list"); }},
      {"absent", [](const ObjectReader& r) { (void)r.requireObject("absent"); }},
  };
  for (const Row& row : rows) {
    const std::string message = errorOf([&] { row.call(reader_); });
    // The key must appear in double quotes, and the value "secret-value" must never appear.
    EXPECT_NE(message.find(std::string("\"") + row.key + "\""), std::string::npos) << message;
    EXPECT_EQ(message.find("secret-value"), std::string::npos) << message;
  }
}

TEST_F(ObjectReaderTest, OptionalReadersTreatAbsentAndNullAlikeAndRefuseWrongTypes) {
  EXPECT_EQ(reader_.optionalInt("absent"), std::nullopt);
  EXPECT_EQ(reader_.optionalInt("nothing"), std::nullopt);
  // An integral float is read as an int, as the required readers do.
  EXPECT_EQ(reader_.optionalInt("float"), 3);
  EXPECT_EQ(reader_.optionalDouble("nothing"), std::nullopt);
  EXPECT_EQ(reader_.optionalDouble("int"), 3.0);
  EXPECT_EQ(reader_.optionalBool("absent"), std::nullopt);
  EXPECT_EQ(reader_.optionalBool("flag"), true);
  EXPECT_EQ(reader_.optionalString("nothing"), std::nullopt);
  EXPECT_EQ(reader_.optionalString("text"), "secret-value");
  EXPECT_EQ(reader_.optionalArray("nothing"), nullptr);
  // The pointer is the member inside value_ itself, not a copy.
  EXPECT_EQ(reader_.optionalArray("list"), &value_["list"]);
  EXPECT_EQ(reader_.optionalObject("absent"), nullptr);
  EXPECT_EQ(reader_.optionalObject("map"), &value_["map"]);

  // A present but wrong value still throws, naming the key, as the required readers do; only
  // absent and null are let through.
  EXPECT_NE(errorOf([&] { (void)reader_.optionalInt("half"); }).find("\"half\""), std::string::npos);
  EXPECT_THROW((void)reader_.optionalInt("text"), DecodeError);
  EXPECT_THROW((void)reader_.optionalDouble("flag"), DecodeError);
  EXPECT_THROW((void)reader_.optionalBool("int"), DecodeError);
  EXPECT_THROW((void)reader_.optionalString("list"), DecodeError);
  EXPECT_THROW((void)reader_.optionalArray("map"), DecodeError);
  EXPECT_THROW((void)reader_.optionalObject("text"), DecodeError);
}

TEST_F(ObjectReaderTest, HasCountsNullWhileIsAbsentOrNullDoesNot) {
  // has counts a member holding null, while isAbsentOrNull treats it as missing.
  EXPECT_TRUE(reader_.has("nothing"));
  EXPECT_TRUE(reader_.isAbsentOrNull("nothing"));
  EXPECT_FALSE(reader_.has("absent"));
  EXPECT_TRUE(reader_.isAbsentOrNull("absent"));
  EXPECT_TRUE(reader_.has("int"));
  EXPECT_FALSE(reader_.isAbsentOrNull("int"));
}

TEST_F(ObjectReaderTest, UnknownKeysAreListedInSortedOrder) {
  // Returns the members not named in the list, sorted, so the order of the given list does not
  // matter.
  EXPECT_EQ(reader_.unknownKeys({"text", "int", "float", "half", "big", "list"}),
            (std::vector<std::string>{"flag", "map", "nothing"}));
  EXPECT_TRUE(reader_.unknownKeys({"int", "float", "half", "big", "text", "flag", "nothing", "list", "map"}).empty());
}

// Objects of many members, such as a reader message, are searched through an index of their own;
// it must find exactly what the object's map finds, keys that share a beginning or differ only in
// a byte above 0x7F included.
TEST(ObjectReaderOfManyMembers, FindsEveryKeyAndNoOther) {
  const std::vector<std::string> keys{"",         "a",    "ab", "abc",          "b",     "B",    "channel",
                                      "channelX", "game", "h5", "kind",         "nonce", "road", "roadStatus",
                                      "tableId",  "z",    "é",  "\xE4\xB8\xAD", "\x7F",  "~"};
  // Objects of 11, 12 and all 20 keys are tried, with keys past count serving as absent ones.
  for (const std::size_t count : std::vector<std::size_t>{11, 12, keys.size()}) {
    Value object = Value::object();
    for (std::size_t index = 0; index < count; ++index) {
      // Each member holds its own index, so requireInt proves the right member was found, not just
      // some member.
      object[keys[index]] = static_cast<std::int64_t>(index);
    }
    const ObjectReader reader(object);
    for (std::size_t index = 0; index < keys.size(); ++index) {
      const bool present = index < count;
      EXPECT_EQ(reader.has(keys[index]), present) << count << " members, key " << index;
      if (present) {
        EXPECT_EQ(reader.requireInt(keys[index]), static_cast<std::int64_t>(index));
      } else {
        EXPECT_THROW((void)reader.requireInt(keys[index]), DecodeError);
        EXPECT_EQ(reader.optionalInt(keys[index]), std::nullopt);
      }
    }
    // Each probe is a neighbour of a present key (a prefix, an extension or a next letter) or a
    // lone 0xFF byte, none of which may match.
    for (const std::string_view absent : {"0", "aa", "abcd", "c", "channe", "zz", "\xFF"}) {
      EXPECT_FALSE(reader.has(absent)) << count << " members, " << absent;
    }
  }
}

}  // namespace
}  // namespace jix::platform::json
