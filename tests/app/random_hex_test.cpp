#include "app/random_hex.hpp"

#include <gtest/gtest.h>

#include <set>

namespace jix {
namespace {

TEST(RandomHex, GivesTwoLowercaseDigitsPerByteAndNeverRepeats) {
  std::set<std::string> seen;
  std::set<char> digits;
  for (int i = 0; i < 200; ++i) {
    const auto text = randomHex(24);
    ASSERT_EQ(text.size(), 48U);
    for (const char c : text) {
      ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << text;
      digits.insert(c);
    }
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200U);
  // Every digit turns up, so no nibble is fixed the way a UUID's version digit is.
  EXPECT_EQ(digits.size(), 16U);
  EXPECT_EQ(randomHex(0), "");
}

}  // namespace
}  // namespace jix
