/*
 * Checks that the badge widget shows its title and tint class, with its icon held as its first
 * child.
 */
#include "kit/jix_badge_widget.hpp"

#include <gtkmm/image.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixBadgeWidget, ShowsItsIconOnlyWhenItHasOne) {
  JixBadgeWidget badge;
  badge.render({.title = "即時", .icon = "checkmark.circle.fill", .tint = JixColourKey::blue});
  const auto* icon = dynamic_cast<Gtk::Image*>(badge.get_first_child());
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->get_visible());
  EXPECT_EQ(icon->get_icon_name(), "jix-checkmark-circle-fill-symbolic");
  EXPECT_EQ(test::shownTexts(badge), std::vector<std::string>{"即時"});
  EXPECT_TRUE(badge.has_css_class("jix-tint-blue"));

  // Rendering without an icon hides that same image instead of removing it, so the earlier pointer
  // stays valid, and the tint falls back to accent.
  badge.render({.title = "即時"});
  EXPECT_FALSE(icon->get_visible());
  EXPECT_TRUE(badge.has_css_class("jix-tint-accent"));
}

}  // namespace
}  // namespace jix
