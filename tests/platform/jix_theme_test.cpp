#include "platform/jix_theme.hpp"

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "platform/resources.hpp"

namespace jix {
namespace {

// The views take their colours from the style sheet by name, so the sheet must define every key
// with exactly the theme's value, or a tint would silently differ between painted and styled parts.
TEST(JixTheme, StyleSheetDefinesEveryColourKeyWithTheThemeValue) {
  const auto sheet = platform::Resources::standard().read("style/jix.css", 256 * 1024);
  ASSERT_TRUE(sheet.has_value());

  // "@define-color jix_accent rgba(39%, 94%, 79%, 1);" — percentages keep the decimals exact.
  const re2::RE2 definition(
      R"(@define-color\s+jix_([a-z]+)\s+rgba\(([0-9.]+)%,\s*([0-9.]+)%,\s*([0-9.]+)%,\s*([0-9.]+)\);)");
  std::map<std::string, JixColour> defined;
  re2::StringPiece input(*sheet);
  std::string name;
  double red = 0, green = 0, blue = 0, opacity = 0;
  while (re2::RE2::FindAndConsume(&input, definition, &name, &red, &green, &blue, &opacity)) {
    defined[name] = JixColour{red / 100, green / 100, blue / 100, opacity};
  }

  for (const JixColourKey key : JixTheme::kAllKeys) {
    const std::string keyName(JixTheme::name(key));
    SCOPED_TRACE(keyName);
    ASSERT_TRUE(defined.contains(keyName));
    const JixColour expected = JixTheme::colour(key);
    EXPECT_NEAR(defined[keyName].red, expected.red, 1e-9);
    EXPECT_NEAR(defined[keyName].green, expected.green, 1e-9);
    EXPECT_NEAR(defined[keyName].blue, expected.blue, 1e-9);
    EXPECT_NEAR(defined[keyName].opacity, expected.opacity, 1e-9);
  }
}

TEST(JixTheme, EveryKeyHasItsOwnNameAndTintClass) {
  std::set<std::string> names;
  for (const JixColourKey key : JixTheme::kAllKeys) names.emplace(JixTheme::name(key));
  EXPECT_EQ(names.size(), JixTheme::kAllKeys.size());
  EXPECT_EQ(JixTheme::tintClass(JixColourKey::violet), "jix-tint-violet");
}

}  // namespace
}  // namespace jix
