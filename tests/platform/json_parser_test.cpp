/*
 * Holds the internal parser parseText up against the JSON library it builds values for. For every
 * text in the first list, both parse the text, and sameTree walks the two trees together,
 * demanding the same type at every node, the same members and the same sign of zero. For every row
 * of the second list, parseText must refuse with the listed kind, while the library's
 * Value::accept must refuse the same text too. The kind column therefore sorts the library's
 * single verdict of invalid into syntax, invalidUtf8 and numberOutOfRange.
 */
#include "platform/json_parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace jix::platform::json::detail {
namespace {

// Same type at every node and the same value, where the library's own == would also take 1,
// 1u and 1.0 for one another.
::testing::AssertionResult sameTree(const Value& ours, const Value& library, const std::string& at = "$") {
  // Type goes first, so an unsigned 7 against the library's signed 7 fails here, with both type
  // names in the message.
  if (ours.type() != library.type()) {
    return ::testing::AssertionFailure() << at << ": type " << ours.type_name() << " vs " << library.type_name();
  }
  if (ours.is_array()) {
    if (ours.size() != library.size()) {
      return ::testing::AssertionFailure() << at << ": " << ours.size() << " items vs " << library.size();
    }
    for (std::size_t index = 0; index < ours.size(); ++index) {
      // The path grows as it descends, for example "$[1][0]", so a failure points at the differing
      // node.
      auto result = sameTree(ours[index], library[index], at + "[" + std::to_string(index) + "]");
      if (!result) return result;
    }
    return ::testing::AssertionSuccess();
  }
  if (ours.is_object()) {
    if (ours.size() != library.size()) {
      return ::testing::AssertionFailure() << at << ": " << ours.size() << " members vs " << library.size();
    }
    // Sizes are already equal and keys within an object are unique, so finding every key of ours
    // in the library's object proves both key sets match.
    for (auto member = ours.begin(); member != ours.end(); ++member) {
      if (!library.contains(member.key())) return ::testing::AssertionFailure() << at << ": no " << member.key();
      auto result = sameTree(member.value(), library.at(member.key()), at + "." + member.key());
      if (!result) return result;
    }
    return ::testing::AssertionSuccess();
  }
  if (ours.is_number_float()) {
    const double left = ours.get<double>();
    const double right = library.get<double>();
    // -0.0 == 0.0 holds for doubles, so the sign is compared separately; "-0.0" must give a
    // negative zero on both sides.
    if (left != right || std::signbit(left) != std::signbit(right)) {
      return ::testing::AssertionFailure() << at << ": " << left << " vs " << right;
    }
    return ::testing::AssertionSuccess();
  }
  // Same type is already established here, so the library's == can no longer mix 1, 1u and 1.0.
  if (ours != library) return ::testing::AssertionFailure() << at << ": " << ours.dump() << " vs " << library.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonParser, BuildsTheSameValuesWithTheSameTypesAsTheLibrary) {
  const std::vector<std::string> texts = {
      // Numbers at every edge of the library's integer types and of double.
      "0",
      "-0",
      "7",
      "-7",
      "0.0",
      "-0.0",
      "1.5",
      "-1.5e-3",
      "1e2",
      "1E+2",
      "2e-2",
      "0.1",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "123456789012345678901234567890",
      "1.7976931348623157e308",
      "4.9e-324",
      "2.5e-324",
      "1e-400",
      "-1e-400",
      "0e99999",
      "1e-99999999999",
      "0.000000000000000000000000000000000000001e-300",
      // Strings: plain, escaped, multi-byte, and escapes that spell NUL and astral characters.
      "\"\"",
      "\"plain\"",
      "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "\"\\u0000\"",
      "\"\\u00e9\\u4E2D\"",
      "\"\\ud83d\\ude00\"",
      "\"\\uD83D\\uDE00 tail\"",
      "\"莊閒和 😀 ·\"",
      "\"\xC2\xA0\xE0\xA0\x80\xF0\x90\x80\x80\"",
      "\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"",
      // Literals, containers and white space.
      "true",
      "false",
      "null",
      "[]",
      "{}",
      " [ ] ",
      "[1,[2,[3,[]]],{}]",
      "{\"a\":{\"b\":[true,false,null]}}",
      "\t\r\n{ \"k\" : [ 1 , -2 , 3.5 , \"x\" ] , \"e\" : { } }\n",
      "{\"channel\":\"jix:mobile-baccarat\",\"road\":[\"banker\",\"player\",\"tie\"],\"checkedAt\":1700000000000}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ParseError error;
    // Runs with the full depth limit, so every text in the list is judged on its content alone.
    const auto ours = parseText(text, kMaxDepth, error);
    ASSERT_TRUE(ours.has_value()) << error.reason;
    // The library's result for the same text is the reference that sameTree measures ours against.
    const Value library = Value::parse(text);
    EXPECT_TRUE(sameTree(*ours, library));
  }
}

TEST(JsonParser, RefusesWhatTheLibraryRefusesForTheSameReason) {
  struct Row {
    std::string text;
    ParseError::Kind kind;
  };
  const Row rows[] = {
      {"-", ParseError::Kind::syntax},
      {"+1", ParseError::Kind::syntax},
      {".5", ParseError::Kind::syntax},
      {"1.", ParseError::Kind::syntax},
      {"1e", ParseError::Kind::syntax},
      {"1e+", ParseError::Kind::syntax},
      {"-01", ParseError::Kind::syntax},
      {"tru", ParseError::Kind::syntax},
      {"nulll", ParseError::Kind::syntax},
      {"[1 2]", ParseError::Kind::syntax},
      {"{\"a\" 1}", ParseError::Kind::syntax},
      {"{\"a\":1,}", ParseError::Kind::syntax},
      {"{1:2}", ParseError::Kind::syntax},
      {"\"\\x\"", ParseError::Kind::syntax},
      {"\"\\u12G4\"", ParseError::Kind::syntax},
      {"\"\\u12\"", ParseError::Kind::syntax},
      {"\"\\ud800\\u12G4\"", ParseError::Kind::syntax},
      {"\"unterminated", ParseError::Kind::syntax},
      {"\"\t\"", ParseError::Kind::syntax},
      {"[\xFF]", ParseError::Kind::syntax},
      {"\"\\ud800\\u0041\"", ParseError::Kind::invalidUtf8},
      {"\"\\ud800x\"", ParseError::Kind::invalidUtf8},
      {"\"\xE0\x80\x80\"", ParseError::Kind::invalidUtf8},
      {"\"\xF0\x80\x80\x80\"", ParseError::Kind::invalidUtf8},
      {"\"\x80\"", ParseError::Kind::invalidUtf8},
      {"\"\xF5\x80\x80\x80\"", ParseError::Kind::invalidUtf8},
      {"\"\xC3", ParseError::Kind::invalidUtf8},
      {"1e309", ParseError::Kind::numberOutOfRange},
      {"-123456789e301", ParseError::Kind::numberOutOfRange},
      {"0.001e312", ParseError::Kind::numberOutOfRange},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ParseError error;
    // A fresh error per row, so each expected kind comes from this row's refusal alone.
    EXPECT_FALSE(parseText(row.text, kMaxDepth, error).has_value());
    EXPECT_EQ(error.kind, row.kind) << error.reason;
    // Both parsers must agree the text is invalid; only ours must also say why.
    EXPECT_FALSE(Value::accept(row.text)) << "the library takes it";
  }
}

}  // namespace
}  // namespace jix::platform::json::detail
