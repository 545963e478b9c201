/*
 * Checks the panel model's CSS classes: in each case the base class comes first, and the tint
 * becomes a colour class only together with highlighted.
 */
#include "kit/jix_panel.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jix {
namespace {

using Classes = std::vector<std::string>;

TEST(JixPanel, ShowsItsTintOnlyWhenHighlighted) {
  EXPECT_EQ(JixPanel{}.cssClasses(), Classes{"jix-panel"});
  // A tint without highlighting adds no class.
  EXPECT_EQ(JixPanel{.tint = JixColourKey::violet}.cssClasses(), Classes{"jix-panel"});
  EXPECT_EQ((JixPanel{.tint = JixColourKey::violet, .highlighted = true}.cssClasses()),
            (Classes{"jix-panel", "highlighted", "jix-panel-violet"}));
}

}  // namespace
}  // namespace jix
