#include "platform/web/reader_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace jix::platform::web::reader {
namespace {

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
  for (const auto& row : cases) {
    EXPECT_EQ(isAlphanumericFrameID(row.text), row.alphanumeric) << row.name;
    EXPECT_EQ(isHyphenatedFrameID(row.text), row.hyphenated) << row.name;
  }
}

}  // namespace
}  // namespace jix::platform::web::reader
