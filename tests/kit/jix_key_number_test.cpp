/*
 * Checks the key number's label of title then value, its default primary tint and size of 36, and
 * that a size of zero, a negative size or NaN falls back to 36.
 */
#include "kit/jix_key_number.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixKeyNumber, IsReadAsTitleThenValue) {
  const JixKeyNumber number{.title = "莊", .value = "45.86%"};
  EXPECT_EQ(number.accessibilityLabel(), "莊 45.86%");
  EXPECT_EQ(number.tint, JixColourKey::primary);
  EXPECT_EQ(number.pointSize(), 36);
}

TEST(JixKeyNumber, KeepsTheStandardSizeForASizeThatIsNotPositive) {
  EXPECT_EQ((JixKeyNumber{.size = 48}.pointSize()), 48);
  EXPECT_EQ((JixKeyNumber{.size = 0}.pointSize()), 36);
  EXPECT_EQ((JixKeyNumber{.size = -3}.pointSize()), 36);
  EXPECT_EQ((JixKeyNumber{.size = std::nan("")}.pointSize()), 36);
}

}  // namespace
}  // namespace jix
