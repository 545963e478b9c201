/*
 * Pins the input checks for values a reader sends: isNonce, isWithinClockSkew and the two frame ID
 * forms. Each test is a table of named rows run in a loop. The row name is streamed into the
 * failure message, so a failing row is identified. The checked functions take text or numbers and
 * return a bool, so rows need no setup and run in any order.
 */
#include "platform/web/reader_protocol.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace jix::platform::web::reader {
namespace {

// A nonce is exactly 48 bytes, each in 0-9 or a-f; a trailing line feed counts as a 49th byte and
// is refused by length.
TEST(ReaderProtocol, AcceptsOnlyFortyEightLowercaseHexDigitsAsNonce) {
  const struct {
    const char* name;
    std::string text;
    bool expected;
  } cases[] = {
      {"48 digits and letters", std::string(40, 'a') + "01234567", true},
      {"47 digits", std::string(47, '0'), false},
      {"49 digits", std::string(49, '0'), false},
      {"uppercase letter", "A" + std::string(47, '0'), false},
      {"letter past f", "g" + std::string(47, '0'), false},
      {"trailing line feed", std::string(48, '0') + "\n", false},
      {"empty", "", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(isNonce(row.text), row.expected) << row.name;
  }
}

// Every row is 48 bytes long, so only the alphabet check can refuse it; the NUL row relies on
// std::string keeping the embedded zero in its size.
TEST(ReaderProtocol, RefusesNonceWithBytesOutsideTheAlphabet) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"NUL among the digits", std::string(24, 'a') + std::string(1, '\0') + std::string(23, 'a')},
      {"two-byte letter making 48 bytes", std::string(46, 'a') + "\xC3\xA9"},
      {"space in place of a digit", " " + std::string(47, 'f')},
      {"hyphen in place of a digit", std::string(47, 'f') + "-"},
  };
  for (const auto& row : cases) {
    // Guards the row itself: if a row were not 48 bytes, the refusal could come from the length
    // check and the row would prove nothing.
    ASSERT_EQ(row.text.size(), 48u) << row.name;
    EXPECT_FALSE(isNonce(row.text)) << row.name;
  }
}

// The limit excludes 6,000 ms in both directions. Because the reader time is a double, the rows
// also cover fractions, zero, non-finite values and values at or beyond the int64 range.
TEST(ReaderProtocol, AcceptsAReaderTimeOnlyLessThanSixSecondsFromNow) {
  // now is an int64 millisecond count while reader times are doubles, matching the two argument
  // types of isWithinClockSkew.
  constexpr std::int64_t now = 1'700'000'000'000;
  // Offsets are added in double, so 5,999.5 stays fractional; now is far below 2^53 and converts
  // exactly.
  const auto at = [](double offset) { return static_cast<double>(now) + offset; };
  const struct {
    const char* name;
    double readerTime;
    bool expected;
  } cases[] = {
      {"same time", at(0), true},
      {"5,999 ms ahead", at(5'999), true},
      {"5,999 ms behind", at(-5'999), true},
      {"5,999.5 ms ahead", at(5'999.5), true},
      {"6,000 ms ahead", at(6'000), false},
      {"6,000 ms behind", at(-6'000), false},
      {"6,000.5 ms behind", at(-6'000.5), false},
      {"zero", 0.0, false},
      {"beyond int64", 1e300, false},
      {"int64 maximum", static_cast<double>(std::numeric_limits<std::int64_t>::max()), false},
      {"int64 minimum", static_cast<double>(std::numeric_limits<std::int64_t>::min()), false},
      {"infinity", std::numeric_limits<double>::infinity(), false},
      {"minus infinity", -std::numeric_limits<double>::infinity(), false},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(isWithinClockSkew(row.readerTime, now), row.expected) << row.name;
  }
}

// The alphanumeric form takes lowercase letters and digits. The hyphenated form also takes
// hyphens, even when the text is only hyphens. Both need 1 to 80 characters, and both refuse
// uppercase letters, underscores and line feeds.
TEST(ReaderProtocol, TellsTheTwoFrameIDFormsApart) {
  const struct {
    const char* name;
    std::string text;
    bool alphanumeric;
    bool hyphenated;
  } cases[] = {
      {"one character", "a", true, true},
      {"80 characters", std::string(80, 'z'), true, true},
      {"81 characters", std::string(81, 'z'), false, false},
      {"empty", "", false, false},
      {"hyphen", "ab-c", false, true},
      {"only hyphens", "--", false, true},
      {"80 with a hyphen", std::string(79, '0') + "-", false, true},
      {"uppercase", "Abc", false, false},
      {"underscore", "a_b", false, false},
      {"trailing line feed", "abc\n", false, false},
  };
  // Both checks run on every row, which shows that the forms disagree only on rows that contain a
  // hyphen.
  for (const auto& row : cases) {
    EXPECT_EQ(isAlphanumericFrameID(row.text), row.alphanumeric) << row.name;
    EXPECT_EQ(isHyphenatedFrameID(row.text), row.hyphenated) << row.name;
  }
}

}  // namespace
}  // namespace jix::platform::web::reader
