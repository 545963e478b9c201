/*
 * Renders one header widget twice, first standard and then compact, to check that rendering again
 * hides the subtitle label and adds the compact CSS class to the widget itself.
 */
#include "kit/jix_module_header_widget.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

using Texts = std::vector<std::string>;

TEST(JixModuleHeaderWidget, CompactHeaderHidesTheSubtitle) {
  JixModuleHeaderWidget header;
  JixModuleHeader model{.title = "雲端機台雷達", .subtitle = "挑選機台", .icon = "gamecontroller.fill"};
  header.render(model);
  EXPECT_EQ(test::shownTexts(header), (Texts{"雲端機台雷達", "挑選機台"}));
  EXPECT_FALSE(header.has_css_class("compact"));

  model.compact = true;
  header.render(model);
  EXPECT_EQ(test::shownTexts(header), Texts{"雲端機台雷達"});
  EXPECT_TRUE(header.has_css_class("compact"));
}

}  // namespace
}  // namespace jix
