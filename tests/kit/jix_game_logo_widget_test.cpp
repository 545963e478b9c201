/*
 * Checks that the logo widget holds a picture and a placeholder image as children and shows one of
 * them: the picture with a paintable for a known game, the symbolic controller icon for an unknown
 * one.
 */
#include "kit/jix_game_logo_widget.hpp"

#include <gtkmm/image.h>
#include <gtkmm/picture.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixGameLogoWidget, ShowsTheBundledLogoOrTheControllerPlaceholder) {
  JixGameLogoWidget logo;
  Gtk::Picture* picture = nullptr;
  Gtk::Image* placeholder = nullptr;
  // Children are picked by type, so the test does not depend on their order.
  for (Gtk::Widget* child = logo.get_first_child(); child; child = child->get_next_sibling()) {
    if (auto* asPicture = dynamic_cast<Gtk::Picture*>(child)) picture = asPicture;
    if (auto* asImage = dynamic_cast<Gtk::Image*>(child)) placeholder = asImage;
  }
  ASSERT_TRUE(picture && placeholder);

  logo.render({.game = "PowerOfThor"});
  EXPECT_TRUE(picture->get_visible());
  EXPECT_TRUE(picture->get_paintable());
  EXPECT_FALSE(placeholder->get_visible());

  logo.render({.game = "DG-Baccarat"});
  EXPECT_FALSE(picture->get_visible());
  EXPECT_TRUE(placeholder->get_visible());
  EXPECT_EQ(placeholder->get_icon_name(), "input-gaming-symbolic");
  // Checked once the placeholder is showing.
  EXPECT_TRUE(test::isHiddenFromAccessibility(logo));
}

}  // namespace
}  // namespace jix
