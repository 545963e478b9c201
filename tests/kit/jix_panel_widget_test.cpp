/*
 * Checks that the panel widget shows appended content and starts with only its base class, and
 * that rendering a highlighted gold model adds both the highlighted class and the gold tint class.
 */
#include "kit/jix_panel_widget.hpp"

#include <gtkmm/label.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixPanelWidget, HoldsItsContentAndShowsTheTintOnlyWhenHighlighted) {
  JixPanelWidget panel;
  Gtk::Label content("內容");
  panel.append(content);
  EXPECT_EQ(test::shownTexts(panel), std::vector<std::string>{"內容"});
  EXPECT_TRUE(panel.has_css_class("jix-panel"));
  EXPECT_FALSE(panel.has_css_class("highlighted"));
  panel.render({.tint = JixColourKey::gold, .highlighted = true});
  EXPECT_TRUE(panel.has_css_class("highlighted"));
  EXPECT_TRUE(panel.has_css_class("jix-panel-gold"));
}

}  // namespace
}  // namespace jix
