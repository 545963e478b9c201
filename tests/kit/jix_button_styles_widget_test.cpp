/*
 * Tests the GTK buttons built on those styles: the action button's opacity follows its effective
 * sensitivity, setStyle swaps its class set, and the icon button takes a symbol name and a style.
 */
#include "kit/jix_button_styles_widget.hpp"

#include <gtkmm/box.h>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixActionButton, FadesToItsDisabledOpacityAlsoWhenAnAncestorIsDisabled) {
  Gtk::Box parent;
  JixActionButton button({.disabledOpacity = 0.6});
  parent.append(button);
  EXPECT_DOUBLE_EQ(button.get_opacity(), 1.0);
  button.set_sensitive(false);
  EXPECT_DOUBLE_EQ(button.get_opacity(), 0.6);
  button.set_sensitive(true);
  // Only the parent is insensitive here, yet the button still fades, so the fade follows inherited
  // sensitivity and not just the button's own flag.
  parent.set_sensitive(false);
  EXPECT_DOUBLE_EQ(button.get_opacity(), 0.6);
  parent.set_sensitive(true);
  EXPECT_DOUBLE_EQ(button.get_opacity(), 1.0);
}

TEST(JixActionButton, ChangingTheStyleReplacesTheVariantClasses) {
  JixActionButton button;
  EXPECT_TRUE(button.has_css_class("prominent"));
  // The old variant and tint classes, prominent and jix-tint-accent, must be removed, not just the
  // new ones added.
  button.setStyle({.tint = JixColourKey::blue, .prominent = false, .compact = true});
  EXPECT_FALSE(button.has_css_class("prominent"));
  EXPECT_FALSE(button.has_css_class("jix-tint-accent"));
  EXPECT_TRUE(button.has_css_class("plain"));
  EXPECT_TRUE(button.has_css_class("compact"));
  EXPECT_TRUE(button.has_css_class("jix-tint-blue"));
}

TEST(JixActionButton, ChangingTheStyleKeepsTheMarkOfALabelledButton) {
  JixActionButton button;
  button.set_label("全部");
  ASSERT_TRUE(button.has_css_class("text-button"));
  // GTK added text-button when the label was set; replacing the style must not strip classes that
  // the style did not set.
  button.setStyle({.tint = JixColourKey::blue, .prominent = false, .compact = true});
  EXPECT_TRUE(button.has_css_class("text-button"));
  EXPECT_TRUE(button.has_css_class("plain"));
}

TEST(JixIconButton, ShowsItsSymbolInItsTint) {
  JixIconButton button("chevron.right", {.tint = JixColourKey::gold});
  EXPECT_TRUE(button.has_css_class("jix-icon-button"));
  EXPECT_TRUE(button.has_css_class("jix-tint-gold"));
  ASSERT_NE(button.get_child(), nullptr);
}

}  // namespace
}  // namespace jix
