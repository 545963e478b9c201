#include "platform/uuid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace jix::platform {
namespace {

bool hasCanonicalShape(const std::string& text, bool upper) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f')))) {
      return false;
    }
  }
  return true;
}

TEST(Uuid, RandomUuidsAreVersion4RfcVariantAndDistinct) {
  constexpr int kDraws = 5'000;
  std::set<std::string> seen;
  for (int i = 0; i < kDraws; ++i) {
    const auto uuid = Uuid::random();
    ASSERT_EQ(uuid.version(), 4);
    ASSERT_TRUE(uuid.isRfc4122Variant());
    const auto lower = uuid.lowercase();
    ASSERT_TRUE(hasCanonicalShape(lower, false)) << lower;
    ASSERT_EQ(lower[14], '4');
    ASSERT_NE(std::string("89ab").find(lower[19]), std::string::npos) << lower;
    ASSERT_TRUE(hasCanonicalShape(uuid.uppercase(), true)) << uuid.uppercase();
    seen.insert(lower);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kDraws));
}

TEST(Uuid, TextRoundTripsInEitherCase) {
  const auto uuid = Uuid::random();
  EXPECT_EQ(Uuid::parse(uuid.lowercase()), uuid);
  EXPECT_EQ(Uuid::parse(uuid.uppercase()), uuid);
}

TEST(Uuid, ParsesKnownTextToItsBytes) {
  const auto uuid = Uuid::parse("01234567-89AB-cdef-0123-456789abcdef");
  ASSERT_TRUE(uuid.has_value());
  EXPECT_EQ(uuid->bytes()[0], 0x01);
  EXPECT_EQ(uuid->bytes()[5], 0xab);
  EXPECT_EQ(uuid->bytes()[15], 0xef);
  EXPECT_EQ(uuid->lowercase(), "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(uuid->uppercase(), "01234567-89AB-CDEF-0123-456789ABCDEF");
}

TEST(Uuid, RefusesTextOutsideTheCanonicalForm) {
  const char* const rejected[] = {
      "",
      "01234567-89ab-cdef-0123-456789abcde",     // one digit short
      "01234567-89ab-cdef-0123-456789abcdef0",   // one digit long
      "0123456789ab-cdef-0123-456789abcdef-",    // hyphen moved
      "01234567089ab-cdef-0123-456789abcdef",    // hyphen replaced
      "0123456789abcdef0123456789abcdef",        // no hyphens
      "{01234567-89ab-cdef-0123-456789abcdef}",  // braces
      "01234567-89ab-cdef-0123-456789abcdeg",    // not hexadecimal
      " 1234567-89ab-cdef-0123-456789abcdef",    // space
      "01234567-89ab-cdef-0123-+56789abcdef",    // sign
  };
  for (const char* text : rejected) {
    EXPECT_FALSE(Uuid::isValidText(text)) << text;
  }
  EXPECT_TRUE(Uuid::isValidText("00000000-0000-0000-0000-000000000000"));
}

}  // namespace
}  // namespace jix::platform
