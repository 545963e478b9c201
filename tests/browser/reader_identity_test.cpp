/*
 * Table-driven tests pin down the exact character rules of two static validators on
 * ReaderIdentity. A nonce must be exactly 48 characters from 0-9 and a-f, and a frame ID must be 1
 * to 80 lowercase letters or digits. Each row's name is streamed into the failure message to
 * identify which row failed.
 */
#include "browser/reader_identity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace jix {
namespace {

// The rows sit on the length edges (47, 48, 49) and just past the hex letters ('g', uppercase).
// The trailing line feed row shows that nothing is trimmed before the check.
TEST(ReaderIdentity, AcceptsOnlyFortyEightLowercaseHexDigitsAsNonce) {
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
    EXPECT_EQ(ReaderIdentity::isNonce(row.text), row.expected) << row.name;
  }
}

// The 80 and 81 rows fix the upper length bound, while the hyphen and uppercase rows show that
// punctuation and capitals fall outside the accepted alphabet.
TEST(ReaderIdentity, AcceptsOneToEightyLowercaseLettersAndDigitsAsFrameID) {
  const struct {
    const char* name;
    std::string text;
    bool expected;
  } cases[] = {
      {"one character", "a", true},
      {"80 characters", std::string(80, 'z'), true},
      {"81 characters", std::string(81, 'z'), false},
      {"empty", "", false},
      {"hyphen", "ab-c", false},
      {"uppercase", "Abc", false},
      {"trailing line feed", "abc\n", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ReaderIdentity::isFrameID(row.text), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix
