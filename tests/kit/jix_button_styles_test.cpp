/*
 * Tests the CSS classes that the action and icon button styles produce, and the action style's
 * opacity rule; class lists are compared in order, with the base class first and the tint last.
 */
#include "kit/jix_button_styles.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jix {
namespace {

using Classes = std::vector<std::string>;

TEST(JixActionButtonStyle, DefaultIsTheProminentAccentButton) {
  EXPECT_EQ(JixActionButtonStyle{}.cssClasses(), (Classes{"jix-action-button", "prominent", "jix-tint-accent"}));
}

TEST(JixActionButtonStyle, PlainCompactButtonCarriesItsVariantsAndTint) {
  const JixActionButtonStyle style{.tint = JixColourKey::gold, .prominent = false, .compact = true};
  EXPECT_EQ(style.cssClasses(), (Classes{"jix-action-button", "plain", "compact", "jix-tint-gold"}));
}

TEST(JixActionButtonStyle, FadesOnlyWhileDisabled) {
  struct Row {
    const char* name;
    double disabledOpacity;
    double expected;
  };
  // The disabled fade is clamped to [0, 1], and a NaN fade falls back to the standard 0.45 rather
  // than to either bound.
  const Row rows[] = {
      {"the standard fade", 0.45, 0.45},
      {"a caller's own fade", 0.6, 0.6},
      {"above one is fully opaque", 1.5, 1.0},
      {"below zero is invisible", -0.2, 0.0},
      {"an undefined fade falls back to the standard", std::numeric_limits<double>::quiet_NaN(), 0.45},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const JixActionButtonStyle style{.disabledOpacity = row.disabledOpacity};
    // Passing true, the enabled case, gives full opacity whatever fade was set.
    EXPECT_DOUBLE_EQ(style.opacity(true), 1.0);
    EXPECT_DOUBLE_EQ(style.opacity(false), row.expected);
  }
}

TEST(JixIconButtonStyle, CarriesItsTint) {
  EXPECT_EQ(JixIconButtonStyle{.tint = JixColourKey::blue}.cssClasses(), (Classes{"jix-icon-button", "jix-tint-blue"}));
}

}  // namespace
}  // namespace jix
